#include "tests/support/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageFree>;

Image rootImage(Display* d, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    XSync(d, False);
    return Image(XGetImage(d, DefaultRootWindow(d), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap));
}

// A row of the picture as 0xRRGGBB. A 32-bit picture in the host's byte
// order holds the pixels as they are, with a byte the screen's depth leaves
// unused on top.
void rowOf(XImage& image, int y, int width, uint32_t* out) {
    constexpr int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (image.bits_per_pixel == 32 && image.byte_order == hostOrder) {
        const auto* in = reinterpret_cast<const uint32_t*>(image.data + ptrdiff_t(y) * image.bytes_per_line);
        for (int x = 0; x < width; ++x) out[x] = in[x] & 0xFFFFFF;
        return;
    }
    for (int x = 0; x < width; ++x) out[x] = uint32_t(XGetPixel(&image, x, y) & 0xFFFFFF);
}

}  // namespace

std::vector<uint32_t> rootPixels(Display* d, int left, int top, int width, int height) {
    const Image image = rootImage(d, left, top, width, height);
    if (!image) return {};
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) rowOf(*image, y, width, px.data() + size_t(y) * size_t(width));
    return px;
}

bool rootShows(Display* d, int left, int top, int width, int height, const std::vector<uint32_t>& px) {
    const Image image = rootImage(d, left, top, width, height);
    if (!image) return px.empty();
    if (px.size() != size_t(width) * size_t(height)) return false;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        rowOf(*image, y, width, row.data());
        if (std::memcmp(row.data(), px.data() + size_t(y) * size_t(width), size_t(width) * sizeof(uint32_t)) != 0)
            return false;
    }
    return true;
}

bool showsPicture(const std::vector<uint32_t>& px, int left, int top, int width, const PlacedPicture& picture,
                  const std::function<bool(int x, int y)>& excused) {
    if (width <= 0) return true;
    const int height = int(px.size() / size_t(width));
    for (int y = 0; y < height; ++y) {
        const uint32_t* shown = px.data() + size_t(y) * size_t(width);
        const int py = top + y - picture.top;
        const auto* row = py >= 0 && py < picture.height
                              ? reinterpret_cast<const uint32_t*>(picture.data + ptrdiff_t(py) * picture.stride)
                              : nullptr;
        for (int x = 0; x < width; ++x) {
            const int pxAt = left + x - picture.left;
            if (row && pxAt >= 0 && pxAt < picture.width && (row[pxAt] & 0xFFFFFF) == shown[x]) continue;
            if (!excused || !excused(left + x, top + y)) return false;
        }
    }
    return true;
}

}  // namespace testsupport
