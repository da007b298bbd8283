// A label page of 200 picture cells showing 5 distinct JPEG files, drawn by
// PrintCell through the graphics filter onto a 300-dpi recording context;
// beside it what decoding alone costs (200 decodes) and Cairo painting the 5
// decoded pictures scaled into the same 200 rectangles. Then the
// transparency region of a 1000 by 1000 picture, against Cairo building an
// A8 mask of the same picture's other pixels. Runs in a settings folder of
// its own.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/com/Factory.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"
#include "tests/support/TestGraphFilter.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/vlkClipRegion.h"

namespace {

namespace gdi = platform::gdi;
namespace imaging = platform::imaging;
using platform::Long;
using platform::Text;
using vlkGen::kefPrinter;

constexpr int Files = 5;
constexpr int Cells = 200;

Text native(const std::filesystem::path& p) { return platform::fromUtf8(p.string()); }

Long longOf(const void* handle) { return Long(uint32_t(reinterpret_cast<uintptr_t>(handle))); }

// A picture with some detail, so that JPEG has work to do.
gdi::HBITMAP scene(int width, int height, int seed) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = uint32_t((x * 255) / width), g = uint32_t((y * 255) / height);
            const uint32_t b = uint32_t(128 + 127 * std::sin((x + y + seed * 37) / 9.0));
            pixels[size_t(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return gdi::CreateBitmap(width, height, 1, 32, pixels.data());
}

struct Setup {
    std::filesystem::path root;
    std::vector<Text> files;
    Text page;
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vlk-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        setenv("VLK_SETTINGS_ROOT", (root / "settings").c_str(), 1);
        testfilter::TestGraphFilter::registerClass();
        for (int i = 0; i < Files; ++i) {
            gdi::HBITMAP bm = scene(600, 400, i);
            files.push_back(native(root / ("picture" + std::to_string(i) + ".jpg")));
            gdi::SaveBitmapAsJpeg(bm, files.back(), 85);
            gdi::DeleteObject(bm);
        }
        kefPrinter p;
        page = p.CellText(u"Page");
        for (int i = 0; i < Cells; ++i) {
            const Long x = Long(i % 10) * 200, y = Long(i / 10) * 140;
            p.CellAdd(page, p.CellPicture(files[size_t(i % Files)], -1, -1, 0, 0, vlkGen::CPSFile), x, y, x + 200,
                      y + 140);
        }
    }
    ~Setup() { std::filesystem::remove_all(root); }
};

const Setup& setup() {
    static Setup s;
    return s;
}

void PicturePage(benchmark::State& state) {
    const Setup& s = setup();
    kefPrinter p;
    gdi::HDC dc = gdi::CreateRecordingDC(2480, 3508, 300);
    Long handle = longOf(dc);
    for (auto _ : state) {
        p.PrintCell(s.page, 0, 0, 2100, 2970, &handle);
        gdi::ClearRecordedCalls(dc);
    }
    gdi::DeleteDC(dc);
}
BENCHMARK(PicturePage)->Unit(benchmark::kMillisecond);

void DecodingAlone(benchmark::State& state) {
    const Setup& s = setup();
    for (auto _ : state) {
        for (int i = 0; i < Cells; ++i) {
            gdi::Picture picture = imaging::LoadImageFile(s.files[size_t(i % Files)]);
            benchmark::DoNotOptimize(picture.handle);
            imaging::DeletePicture(picture);
        }
    }
}
BENCHMARK(DecodingAlone)->Unit(benchmark::kMillisecond);

void CairoPaintsDecodedPictures(benchmark::State& state) {
    const Setup& s = setup();
    std::vector<cairo_surface_t*> decoded;
    for (const Text& file : s.files) {
        gdi::Picture picture = imaging::LoadImageFile(file);
        gdi::HBITMAP bm = imaging::PictureToBitmap(picture);
        imaging::DeletePicture(picture);
        cairo_surface_t* own = gdi::GetBitmapSurface(bm);
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(own),
                                                           cairo_image_surface_get_height(own));
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, own, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        gdi::DeleteObject(bm);
        decoded.push_back(copy);
    }
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2480, 3508);
    const double unit = 300.0 / 254.0;  // device pixels per tenth of a millimetre
    for (auto _ : state) {
        cairo_t* cr = cairo_create(page);
        for (int i = 0; i < Cells; ++i) {
            cairo_surface_t* picture = decoded[size_t(i % Files)];
            const double x = (i % 10) * 200 * unit, y = (i / 10) * 140 * unit;
            const double w = 200 * unit, h = 140 * unit;
            const double scale = std::min(w / cairo_image_surface_get_width(picture),
                                          h / cairo_image_surface_get_height(picture));
            cairo_save(cr);
            cairo_rectangle(cr, x, y, w, h);
            cairo_clip(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
    }
    cairo_surface_destroy(page);
    for (cairo_surface_t* surface : decoded) cairo_surface_destroy(surface);
}
BENCHMARK(CairoPaintsDecodedPictures)->Unit(benchmark::kMillisecond);

// A 1000 by 1000 picture: a disc and a ring of colour on white, white the
// transparent colour.
struct Shape {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(1000 * 1000);
    gdi::HBITMAP bitmap;
    Shape() {
        for (int y = 0; y < 1000; ++y) {
            for (int x = 0; x < 1000; ++x) {
                const double d = std::hypot(x - 500.0, y - 500.0);
                const bool inked = d < 300 || (d > 380 && d < 420) || ((x / 25 + y / 25) % 7 == 0 && d > 450);
                pixels[size_t(y) * 1000 + x] = inked ? 0x2060A0u : 0xFFFFFFu;
            }
        }
        bitmap = gdi::CreateBitmap(1000, 1000, 1, 32, pixels.data());
    }
    ~Shape() { gdi::DeleteObject(bitmap); }
};

const Shape& shape() {
    static Shape s;
    return s;
}

void TransparencyRegion(benchmark::State& state) {
    const Shape& s = shape();
    vlkGen::vlkClipRegion clip;
    const float factor = float(state.range(0)) / 100.0f;
    for (auto _ : state) {
        Long region = 0;
        clip.GetClipRegionByColor(longOf(s.bitmap), 0, 0xFFFFFF, factor, factor, 10, 10, &region);
        gdi::DeleteObject(reinterpret_cast<gdi::HGDIOBJ>(uintptr_t(uint32_t(region))));
    }
}
BENCHMARK(TransparencyRegion)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void CairoA8Mask(benchmark::State& state) {
    const Shape& s = shape();
    for (auto _ : state) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 1000, 1000);
        cairo_surface_flush(mask);
        unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < 1000; ++y) {
            unsigned char* row = data + size_t(y) * stride;
            const uint32_t* source = s.pixels.data() + size_t(y) * 1000;
            for (int x = 0; x < 1000; ++x) row[x] = (source[x] & 0xFFFFFF) != 0xFFFFFF ? 255 : 0;
        }
        cairo_surface_mark_dirty(mask);
        benchmark::DoNotOptimize(data);
        cairo_surface_destroy(mask);
    }
}
BENCHMARK(CairoA8Mask)->Unit(benchmark::kMillisecond);

}  // namespace
