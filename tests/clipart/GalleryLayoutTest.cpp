// The gallery window's layout: the smallest size and the button row with
// gaps of 8.
#include "src/clipart/GalleryLayout.h"

#include <gtest/gtest.h>

using vlkClprt::GalleryBox;
using vlkClprt::PlaceGallery;

TEST(GalleryLayoutTest, ButtonsSeparatorTreeAndGridFollowTheClientSize) {
    // The design: 624 by 422, buttons 97 by 25, tree at 8,20 (188 wide),
    // grid at 202,22, a separator line 2 high.
    const auto p = PlaceGallery(624, 422, 97, 25, 8, 20, 188, 202, 22, 2);
    EXPECT_EQ(p.clientWidth, 624);
    EXPECT_EQ(p.cancel, (GalleryBox{624 - 8 - 97, 422 - 8 - 25, 97, 25}));
    EXPECT_EQ(p.select, (GalleryBox{p.cancel.left - 8 - 97, p.cancel.top, 97, 25}));
    EXPECT_EQ(p.disrupt, (GalleryBox{p.select.left - 8 - 97, p.cancel.top, 97, 25}));
    EXPECT_EQ(p.import, (GalleryBox{8, p.cancel.top, 97, 25}));
    EXPECT_EQ(p.remove, (GalleryBox{8 + 97 + 8, p.cancel.top, 97, 25}));
    EXPECT_EQ(p.separator, (GalleryBox{8, p.cancel.top - 8 - 2, 624 - 16, 2}));
    EXPECT_EQ(p.tree, (GalleryBox{8, 20, 188, p.separator.top - 8 - 20}));
    EXPECT_EQ(p.grid, (GalleryBox{202, 22, 624 - 8 - 202, p.tree.height}));
}

TEST(GalleryLayoutTest, ASmallerClientIsRaisedTo330By235) {
    struct Case {
        long w, h, outW, outH;
    } cases[] = {{100, 100, 330, 235}, {329, 500, 330, 500}, {700, 234, 700, 235}, {330, 235, 330, 235}};
    for (const auto& c : cases) {
        const auto p = PlaceGallery(c.w, c.h, 97, 25, 8, 20, 188, 202, 22, 2);
        EXPECT_EQ(p.clientWidth, c.outW) << c.w;
        EXPECT_EQ(p.clientHeight, c.outH) << c.h;
        EXPECT_EQ(p.cancel.left + p.cancel.width, c.outW - 8);
        EXPECT_GE(p.tree.height, 0);
    }
}
