// The raster the decoders fill and its turn into bitmap pictures.
#include <algorithm>

#include "platform/imaging/ImagingInternal.h"
#include "platform/imaging/LoadLimits.h"

namespace platform::imaging::detail {

namespace {
thread_local int tLoadSide = kMaxSide;
thread_local int64_t tLoadPixels = kMaxPixels;
}  // namespace

int maxSide() { return tLoadSide; }
int64_t maxPixels() { return tLoadPixels; }

}  // namespace platform::imaging::detail

namespace platform::imaging {

LoadLimits::LoadLimits(int side, int64_t pixels) : side_(detail::tLoadSide), pixels_(detail::tLoadPixels) {
    detail::tLoadSide = std::clamp(side, 1, detail::tLoadSide);
    detail::tLoadPixels = std::clamp<int64_t>(pixels, 1, detail::tLoadPixels);
}

LoadLimits::~LoadLimits() {
    detail::tLoadSide = side_;
    detail::tLoadPixels = pixels_;
}

}  // namespace platform::imaging

namespace platform::imaging::detail {


Raster::Raster(int width, int height) {
    if (width <= 0 || height <= 0 || width > maxSide() || height > maxSide() ||
        int64_t(width) * height > maxPixels())
        bad();
    // A fresh image surface is zeroed by Cairo: no second pass over pixels a
    // decoder is about to write anyway.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        bad();
    }
    bitmap_ = std::make_shared<gdi::detail::Bitmap>();
    bitmap_->surface.reset(s);
    bitmap_->width = width;
    bitmap_->height = height;
    bitmap_->bpp = 32;
    cairo_surface_flush(s);
    data_ = cairo_image_surface_get_data(s);
    stride_ = cairo_image_surface_get_stride(s);
    width_ = width;
    height_ = height;
}

uint8_t* Raster::alphaRow(int y) {
    if (alpha_.empty()) alpha_.assign(size_t(width_) * size_t(height_), 255);
    return alpha_.data() + size_t(y) * size_t(width_);
}

void Raster::finish() {
    if (bitmap_) cairo_surface_mark_dirty(bitmap_->surface.get());
}

gdi::HBITMAP maskFromAlpha(const std::vector<uint8_t>& alpha, int width, int height) {
    const int stride = (width + 15) / 16 * 2;
    std::vector<uint8_t> bits(size_t(stride) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (alpha[size_t(y) * width + x] < 128) bits[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return gdi::CreateBitmap(width, height, 1, 1, bits.data());
}

Picture bitmapPicture(Raster&& raster) {
    auto bm = raster.bitmap();
    if (!bm) bad();
    bool transparent = false;
    if (raster.hasAlpha()) {
        const auto& alpha = raster.alpha();
        for (int y = 0; y < raster.height(); ++y) {
            uint32_t* row = raster.row(y);
            const uint8_t* a = alpha.data() + size_t(y) * raster.width();
            for (int x = 0; x < raster.width(); ++x) {
                if (a[x] == 255) continue;
                transparent = true;
                // Over white, so that a plain copy of the bitmap looks as the
                // picture does on a label.
                uint32_t p = row[x], k = a[x], out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    uint32_t c = (p >> shift) & 0xFF;
                    out |= ((c * k + 255 * (255 - k) + 127) / 255) << shift;
                }
                row[x] = out;
            }
        }
    }
    raster.finish();
    if (transparent) bm->mask = maskFromAlpha(raster.alpha(), raster.width(), raster.height());
    auto handle = reinterpret_cast<gdi::HBITMAP>(gdi::detail::insertObject(bm));
    return gdi::PictureFromBitmap(handle);
}

}  // namespace platform::imaging::detail
