#pragma once
// What the imaging tests share: fixture files, pixels of pictures and
// bitmaps, and a white canvas to draw pictures on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"

namespace imagingtest {

std::string fixturePath(const std::string& name);
std::vector<uint8_t> fixture(const std::string& name);
platform::Text fixtureText(const std::string& name);
// A file of the test's own under the temporary folder.
std::string tempPath(const std::string& name);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Top-down 0x00RRGGBB pixels.
std::vector<uint32_t> pixels(platform::gdi::HBITMAP bm);

// A memory context on a white 32-bpp bitmap.
struct Canvas {
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    uint32_t at(int x, int y) const;  // 0x00RRGGBB
    std::vector<uint32_t> all() const { return pixels(bitmap); }
    int width, height;
    platform::gdi::HBITMAP bitmap;
    platform::gdi::HDC dc;
    platform::gdi::HGDIOBJ old;
};

// A PNG read through Cairo (independent of the layer's own PNG loader):
// top-down 0x00RRGGBB, composed over white.
std::vector<uint32_t> readPngWithCairo(const std::string& path, int* width, int* height);

// The share of pixels of a whose channels differ by more than the tolerance
// from every pixel of b within the radius (rows of the given width).
double mismatch(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance, int width = 0,
                int radius = 0);

}  // namespace imagingtest
