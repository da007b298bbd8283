// The editor's cell views on a host window: a page of 300 cells (pictures
// from 5 files, barcodes, effect texts) with one cell moved until the
// screen is updated, and a zoom change that repaints every view, beside the
// rendering engine drawing the same page record once onto a bitmap of the
// view port's size. Then pages of 2000 × 2000 JPEG pictures zoomed, beside
// Cairo scaling the decoded pictures to the views' sizes and the decoding
// alone.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/data/BenchFolder.h"
#include "platform/base/conversion/Conversions.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"
#include "platform/settings/Registry.h"
#include "platform/win/Testing.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/painting/Testing.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/vlkPictureTrimmer.h"
#include "tests/celleditor/support/HostedEditor.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/zofStruc.h"

namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;
using platform::Currency;
using platform::Long;
using platform::Text;

constexpr int kBigSide = 2000;

// The run's folder (settings store and pictures), removed at exit.
const std::string& runFolder() {
    static const vlkdatabench::BenchFolder folder("vlkcellviewsbench");
    static const std::string path = folder.path().string();
    return path;
}

// A picture of side × side pixels with a gradient and bands that differ
// by seed, saved as BMP or JPEG.
std::string writePicture(int seed, int width, int height, bool jpeg) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = uint32_t((x * 255) / width), g = uint32_t((y * 255) / height);
            const uint32_t b = ((x / (8 + seed)) + (y / (8 + seed))) % 2 ? 200u : 40u;
            pixels[size_t(y) * size_t(width) + size_t(x)] = (r << 16) | (g << 8) | b;
        }
    const std::string path =
        runFolder() + "/picture" + std::to_string(seed) + "-" + std::to_string(width) + (jpeg ? ".jpg" : ".bmp");
    gdi::HBITMAP bitmap = gdi::CreateBitmap(width, height, 1, 32, pixels.data());
    platform::imaging::Picture picture = gdi::PictureFromBitmap(bitmap);
    const bool saved = jpeg ? platform::imaging::SavePictureAsJpeg(picture, platform::fromUtf8(path), 85)
                            : platform::imaging::SavePictureAsBmp(picture, platform::fromUtf8(path));
    platform::imaging::DeletePicture(picture);
    if (!saved) std::abort();
    return path;
}

class BenchDocuments : public vlkCellEd::EditorDocuments {
public:
    void ExpandCurrencies() override {}
};

// Counts the cells the engine draws.
class DrawCounter : public vlkGen::__kefPrinter {
public:
    long cells = 0;
    void PrePrintCell(Text&, Long&, Long&, Long&, Long&, Text&) override { ++cells; }
};

// The editor with the page the benchmark asks for: "mixed" (300 cells) or
// "jpeg<n>".
struct Bench {
    celledtest::HostedEditor hosted;
    std::shared_ptr<DrawCounter> counter = std::make_shared<DrawCounter>();
    std::string pageName;
    std::vector<std::string> jpegFiles;

    static Bench& get() {
        static Bench* bench = [] {
            runFolder();
            auto* b = new Bench;
            b->hosted.start([](vlkCellEd::ctlCellEdit&) { return std::make_shared<BenchDocuments>(); },
                            std::make_shared<vlkCellEd::StandInDialogs>(nullptr));
            b->hosted.page(2100, 2970);
            b->hosted.editor->PrinterObject()->events().connect(b->counter);
            return b;
        }();
        return *bench;
    }
    vlkCellEd::ctlCellEdit& editor() { return *hosted.editor; }
    vlkCellEd::kefCell& model() { return hosted.editor->PageCell(); }

    Long add(Long kind, Long left, Long top, Long width, Long height, const Text& value) {
        Text name;
        model().AddCell(model().Create(kind, Text(), left, top, width, height, name, value), false, false);
        return model().CellCount() - 1;
    }
    // Untrimmed first: each deletion restacks the views left.
    void clear() {
        for (Long i = 0; i < model().CellCount(); ++i) editor().PictureTrimmer().UnTrimPicture(model().Control(i));
        editor().zoom(Currency());
        while (model().CellCount() > 0) model().Delete(model().CellCount() - 1, true);
    }
    static void skipTransparency(bool skip) {
        platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, u"Software\\Veltmark\\Brindlet\\vlkCellEd",
                                      u"SkipTransparentPainting", skip ? u"True" : u"False");
    }
    // Every AddCell restacks all views, and the window core's restacking
    // weighs every sibling's region: the page is built untrimmed and
    // trimmed afterwards by one forced paint per cell.
    void usePage(const std::string& name, int jpegCount = 0) {
        if (pageName == name) return;
        clear();
        pageName = name;
        skipTransparency(true);
        if (name == "mixed") {
            std::vector<Text> files;
            for (int i = 0; i < 5; ++i) files.push_back(platform::fromUtf8(writePicture(i, 200, 150, false)));
            for (int i = 0; i < 300; ++i) {
                const Long left = 20 + (i % 15) * 138, top = 20 + (i / 15) * 146;
                switch (i % 3) {
                    case 0: add(vlkCellEd::idPic, left, top, 128, 96, files[size_t(i / 3) % 5]); break;
                    case 1: add(vlkCellEd::idBarCode, left, top, 128, 96, Text()); break;
                    default: add(vlkCellEd::idFXText, left, top, 128, 96, Text()); break;
                }
            }
        } else {
            while (jpegFiles.size() < size_t(jpegCount))
                jpegFiles.push_back(writePicture(int(jpegFiles.size()), kBigSide, kBigSide, true));
            for (int i = 0; i < jpegCount; ++i) {
                const Long left = 20 + (i % 5) * 410, top = 20 + (i / 5) * 290;
                add(vlkCellEd::idPic, left, top, 400, 280, platform::fromUtf8(jpegFiles[size_t(i)]));
            }
        }
        skipTransparency(false);
        for (Long i = 0; i < model().CellCount(); ++i) model().RedrawCell(i, true);
        editor().SwapToCtl(nullptr);
        win::UpdateWindow(hosted.form->hWnd());
    }
    void zoomToggle(bool& larger) {
        editor().zoom(Currency::fromDouble(larger ? 0.5 : 2.0));
        larger = !larger;
        win::UpdateWindow(hosted.form->hWnd());
    }
};

// The moved cell lies in the editor's view port at 100 % (row 2, column
// 7); cell 150, moved here before, lay below it, where a move shows
// nothing and its update paints nothing.
constexpr Long kMovedCell = 37;

void BM_MoveOneCell(benchmark::State& state) {
    Bench& b = Bench::get();
    b.usePage("mixed");
    const Long cell = kMovedCell;
    const Long left = b.model().Left(cell), top = b.model().Top(cell);
    const Long width = b.model().width(cell), height = b.model().height(cell);
    // The benchmark's own check: a move changes what the screen shows.
    const auto screen = [] { return win::testing::CaptureWindow(0).pixels; };
    const auto before = screen();
    b.model().ChangePosition(cell, left + 30, top, width, height, 15, true);
    win::UpdateWindow(b.hosted.form->hWnd());
    const bool shown = screen() != before;
    b.model().ChangePosition(cell, left, top, width, height, 15, true);
    win::UpdateWindow(b.hosted.form->hWnd());
    if (!shown) {
        state.SkipWithError("the move changed nothing on the screen: the cell is not in view");
        return;
    }
    b.counter->cells = 0;
    const std::uint64_t copiesBefore = win::testing::ScreenCopies();
    long moves = 0;
    for (auto _ : state) {
        b.model().ChangePosition(cell, left + (moves % 2 ? 0 : 30), top, width, height, 15, true);
        win::UpdateWindow(b.hosted.form->hWnd());
        ++moves;
    }
    // A repaint is what reaches the screen: the host window's copy after a
    // move's paints. The moved view keeps its pixels, so the engine draws no
    // cell for it ("views_drawn_per_move", 0 as it should be).
    const std::uint64_t repaints = win::testing::ScreenCopies() - copiesBefore;
    state.counters["repaints_per_move"] = double(repaints) / double(moves);
    state.counters["views_drawn_per_move"] = double(b.counter->cells) / double(moves);
    if (repaints == 0) state.SkipWithError("the moves reached the screen in no repaint: repaints_per_move is 0");
}
BENCHMARK(BM_MoveOneCell)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ZoomRepaintsEveryView(benchmark::State& state) {
    Bench& b = Bench::get();
    b.usePage("mixed");
    bool larger = false;
    b.counter->cells = 0;
    long zooms = 0;
    for (auto _ : state) {
        b.zoomToggle(larger);
        ++zooms;
    }
    if (larger) b.zoomToggle(larger);
    state.counters["views_per_zoom"] = double(b.counter->cells) / double(zooms);
}
BENCHMARK(BM_ZoomRepaintsEveryView)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: the same 300 cells as one page record, drawn once by the engine
// onto a bitmap of the view port's size.
void BM_PrintCellPageOnce(benchmark::State& state) {
    Bench& b = Bench::get();
    b.usePage("mixed");
    auto printer = b.editor().PrinterObject();
    Text page;
    for (Long i = 0; i < b.model().CellCount(); ++i) {
        const Long l = b.model().Left(i), t = b.model().Top(i);
        printer->CellAdd(page, b.model().Content(i), l, t, l + b.model().width(i), t + b.model().height(i));
    }
    win::RECT port{};
    win::GetClientRect(b.editor().picPageViewPort->hWnd(), &port);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bitmap = gdi::CreateBitmap(port.right, port.bottom, 1, 32, nullptr);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
    Long dcValue = Long(uint32_t(reinterpret_cast<uintptr_t>(dc)));
    for (auto _ : state) {
        Long target = dcValue;
        printer->PrintCell(page, 0, 0, 2100, 2970, &target);
    }
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
    state.counters["cells"] = double(b.model().CellCount());
}
BENCHMARK(BM_PrintCellPageOnce)->Unit(benchmark::kMillisecond);

void BM_ZoomJpegPage(benchmark::State& state) {
    Bench& b = Bench::get();
    const int count = int(state.range(0));
    b.usePage("jpeg" + std::to_string(count), count);
    bool larger = false;
    for (auto _ : state) b.zoomToggle(larger);
    if (larger) b.zoomToggle(larger);
}
BENCHMARK(BM_ZoomJpegPage)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

// The decoding alone: each picture of the page read from its file.
void BM_DecodeJpegs(benchmark::State& state) {
    Bench& b = Bench::get();
    const int count = int(state.range(0));
    b.usePage("jpeg" + std::to_string(count), count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            platform::imaging::Picture p = platform::imaging::LoadPicture(platform::fromUtf8(b.jpegFiles[size_t(i)]));
            platform::imaging::DeletePicture(p);
        }
    }
}
BENCHMARK(BM_DecodeJpegs)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(4);

// The peer: the decoded pictures scaled by Cairo to the views' sizes at
// 100 % and 200 % in turn.
void BM_CairoScaleDecoded(benchmark::State& state) {
    Bench& b = Bench::get();
    const int count = int(state.range(0));
    b.usePage("jpeg" + std::to_string(count), count);
    std::vector<platform::imaging::Picture> pictures;
    std::vector<gdi::HBITMAP> bitmaps;
    for (int i = 0; i < count; ++i) {
        pictures.push_back(platform::imaging::LoadPicture(platform::fromUtf8(b.jpegFiles[size_t(i)])));
        bitmaps.push_back(platform::imaging::PictureToBitmap(pictures.back()));
    }
    auto& view = dynamic_cast<platform::forms::PictureBox&>(*b.model().Control(0));
    const int w1 = int(view.ScaleX(view.Width(), platform::forms::vbMillimeters, platform::forms::vbPixels)) + 1;
    const int h1 = int(view.ScaleY(view.Height(), platform::forms::vbMillimeters, platform::forms::vbPixels)) + 1;
    bool larger = false;
    for (auto _ : state) {
        const int w = larger ? w1 * 2 : w1, h = larger ? h1 * 2 : h1;
        for (gdi::HBITMAP bitmap : bitmaps) {
            cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
            cairo_t* cr = cairo_create(target);
            cairo_scale(cr, double(w) / kBigSide, double(h) / kBigSide);
            cairo_set_source_surface(cr, gdi::GetBitmapSurface(bitmap), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(target);
        }
        larger = !larger;
    }
    for (gdi::HBITMAP bitmap : bitmaps) gdi::DeleteObject(bitmap);
    for (auto& p : pictures) platform::imaging::DeletePicture(p);
}
BENCHMARK(BM_CairoScaleDecoded)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
