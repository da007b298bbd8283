#include "ImagingTestSupport.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace imagingtest {

using namespace platform::gdi;

std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("VLK_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/imaging/" + name;
}

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

platform::Text fixtureText(const std::string& name) { return platform::fromUtf8(fixturePath(name)); }

std::string tempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("vlk-imaging-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint32_t> pixels(HBITMAP bm) {
    std::vector<uint32_t> px;
    GetBitmapBits32(bm, &px);
    return px;
}

Canvas::Canvas(int w, int h) : width(w), height(h) {
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

Canvas::~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

uint32_t Canvas::at(int x, int y) const { return all()[size_t(y) * width + x]; }

std::vector<uint32_t> readPngWithCairo(const std::string& path, int* width, int* height) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("unreadable " + path);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    std::vector<uint32_t> out(size_t(w) * h);
    const auto* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
            if (alpha) {
                // premultiplied: over white adds the missing share of white
                const uint32_t a = p >> 24, rest = 255 - a;
                uint32_t q = 0;
                for (int shift = 0; shift <= 16; shift += 8) q |= std::min<uint32_t>(((p >> shift) & 0xFF) + rest, 255) << shift;
                p = q;
            }
            out[size_t(y) * w + x] = p & 0xFFFFFF;
        }
    cairo_surface_destroy(s);
    *width = w;
    *height = h;
    return out;
}

double mismatch(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance, int width,
                int radius) {
    if (a.size() != b.size() || a.empty()) return 1;
    if (width <= 0) width = int(a.size());
    const int height = int(a.size()) / width;
    auto close = [&](uint32_t p, uint32_t q) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    };
    size_t off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
                    found = close(a[size_t(y) * width + x], b[size_t(yy) * width + xx]);
                }
            if (!found) ++off;
        }
    return double(off) / double(a.size());
}

}  // namespace imagingtest
