// Writing bitmaps as BMP, PNG (through Cairo) and JPEG (libjpeg).
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {
using namespace detail;

namespace {

// Top-down rows of 0x00RRGGBB.
bool pixels(HBITMAP h, int& w, int& ht, std::vector<uint32_t>& px) {
    auto bm = lookupBitmap(h);
    if (!bm) return false;
    w = bm->width;
    ht = bm->height;
    return GetBitmapBits32(h, &px) > 0;
}

void put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void put32(std::vector<uint8_t>& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

}  // namespace

BOOL SaveBitmapAsBmp(HBITMAP h, const Text& path) {
    int w, ht;
    std::vector<uint32_t> px;
    if (!pixels(h, w, ht, px)) return 0;
    // 24-bit, bottom-up rows padded to four bytes: what every reader takes.
    uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u, image = stride * uint32_t(ht);
    std::vector<uint8_t> b;
    b.reserve(54 + image);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + image);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, uint32_t(w));
    put32(b, uint32_t(ht));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, image);
    put32(b, 3780);  // 96 dpi in pixels per metre
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    for (int y = ht - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[size_t(y) * w + x];
            b.push_back(p & 0xFF);
            b.push_back((p >> 8) & 0xFF);
            b.push_back((p >> 16) & 0xFF);
        }
        while (b.size() - start < stride) b.push_back(0);
    }
    std::ofstream out(toUtf8(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return out.good() ? 1 : 0;
}

BOOL SaveBitmapAsPng(HBITMAP h, const Text& path) {
    cairo_surface_t* s = GetBitmapSurface(h);
    if (!s) return 0;
    cairo_surface_flush(s);
    return cairo_surface_write_to_png(s, toUtf8(path).c_str()) == CAIRO_STATUS_SUCCESS;
}

BOOL SaveBitmapAsJpeg(HBITMAP h, const Text& path, int quality) {
    int w, ht;
    std::vector<uint32_t> px;
    if (!pixels(h, w, ht, px)) return 0;
    FILE* f = std::fopen(toUtf8(path).c_str(), "wb");
    if (!f) return 0;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(ht);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    c.density_unit = 1;
    c.X_density = c.Y_density = 96;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        const uint32_t* p = px.data() + size_t(c.next_scanline) * w;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = (p[x] >> 16) & 0xFF;
            row[3 * x + 1] = (p[x] >> 8) & 0xFF;
            row[3 * x + 2] = p[x] & 0xFF;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform::gdi
