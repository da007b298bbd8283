// The gallery window's layout rule.
#include "src/clipart/GalleryLayout.h"

#include <algorithm>

namespace vlkClprt {

GalleryPlacement PlaceGallery(Long clientWidth, Long clientHeight, Long buttonWidth, Long buttonHeight, Long treeLeft,
                              Long treeTop, Long treeWidth, Long gridLeft, Long gridTop, Long separatorHeight) {
    GalleryPlacement p;
    p.clientWidth = std::max(clientWidth, GalleryMinWidth);
    p.clientHeight = std::max(clientHeight, GalleryMinHeight);
    const Long w = buttonWidth, top = p.clientHeight - GalleryGap - buttonHeight;
    p.cancel = {p.clientWidth - GalleryGap - w, top, w, buttonHeight};
    p.select = {p.cancel.left - GalleryGap - w, top, w, buttonHeight};
    p.disrupt = {p.select.left - GalleryGap - w, top, w, buttonHeight};
    p.import = {GalleryGap, top, w, buttonHeight};
    p.remove = {p.import.left + w + GalleryGap, top, w, buttonHeight};
    p.separator = {GalleryGap, top - GalleryGap - separatorHeight, p.clientWidth - 2 * GalleryGap, separatorHeight};
    p.tree = {treeLeft, treeTop, treeWidth, std::max<Long>(0, p.separator.top - GalleryGap - treeTop)};
    p.grid = {gridLeft, gridTop, std::max<Long>(0, p.clientWidth - GalleryGap - gridLeft), p.tree.height};
    return p;
}

}  // namespace vlkClprt
