#pragma once
// Compares drawn pixels with a picture reviewed once and kept in the
// fixtures; with VLK_REGENERATE set the picture is written again (and the
// test skips), to be reviewed before it is committed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vlktest {

// pixels: 0xRRGGBB, rows top first; `name` is relative to the fixtures.
inline void expectAsReviewed(int width, int height, const std::vector<uint32_t>& pixels, const std::string& name) {
    const std::string golden = std::string(std::getenv("VLK_FIXTURES")) + "/" + name;
    if (std::getenv("VLK_REGENERATE")) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixels[size_t(y * width + x)];
        cairo_surface_mark_dirty(s);
        cairo_surface_write_to_png(s, golden.c_str());
        cairo_surface_destroy(s);
        GTEST_SKIP() << "wrote " << golden;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << golden;
    ASSERT_EQ(cairo_image_surface_get_width(png), width);
    ASSERT_EQ(cairo_image_surface_get_height(png), height);
    cairo_surface_flush(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Glyph antialiasing may differ by a few levels between library builds;
    // a misplaced control or caption changes far more than the tolerance.
    int off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t theirs = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
            uint32_t mine = pixels[size_t(y * width + x)];
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((theirs >> shift) & 0xFF) - int((mine >> shift) & 0xFF)));
            off += worst > 48;
        }
    cairo_surface_destroy(png);
    EXPECT_LE(off, width * height / 500) << off << " pixels differ from " << name;
}

}  // namespace vlktest
