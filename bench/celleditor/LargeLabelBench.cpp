// Labels of 300 and 1,000 cells (rich texts, barcodes, pictures with a
// transparent colour, overlapping their neighbours) on the real editor, each
// beside its peer in the same run:
// - loading the label into the editor with its views and one paint, beside
//   the page model's DeSerialize alone plus the engine drawing the same
//   cells straight into an image of the page's size, and beside loading it
//   into a label document alone (its cells' bodies and text controls, no
//   view, no window, nothing drawn);
// - the page model's DeSerialize alone, by size;
// - a whole-page repaint (the page invalidated at the same zoom, one
//   UpdateWindow), beside the engine's drawing alone;
// - a cell moved through the model and one step of a move-grip drag (in
//   layout mode), each until the screen is updated, beside the model's change alone plus the
//   engine drawing the cells under the cell's old and new rectangles into
//   an image, clipped to them.
// Run with FONTCONFIG_FILE pointing at tests/fixtures/fonts/fonts.conf.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/data/BenchFolder.h"
#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/HostedEditor.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/zofStruc.h"

namespace {

namespace gdi = platform::gdi;
namespace win = platform::win;
using platform::CStr;
using platform::Long;
using platform::Single;
using platform::Text;

constexpr Long kPageWidth = 2100, kPageHeight = 2970;  // A4, page units
// The cell moved and dragged: one in the editor's view port at 100 %
// (row 2, column 7), overlapping its neighbours. Cell 150 lay below the
// view port, where a move shows nothing and its update paints nothing.
constexpr Long kMovedCell = 37;
constexpr uint32_t kMagenta = 0xFF00FF;  // the pictures' transparent colour

// The run's folder (settings store and pictures), removed at exit.
const vlkdatabench::BenchFolder& runFolder() {
    static const vlkdatabench::BenchFolder folder("vlklargelabelbench");
    return folder;
}
Text folderText() { return platform::fromUtf8(runFolder().path().string()); }

// Pictures of 60 × 45 pixels on the transparent colour, a shape each.
void writePictures() {
    static const bool done = [] {
        const int w = 60, h = 45;
        const uint32_t colours[3] = {0x2060C0u, 0x20A040u, 0xE08020u};
        for (int seed = 0; seed < 3; ++seed) {
            std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF00FFu);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int dx = x - w / 2, dy = y - h / 2;
                    const bool in = seed == 0   ? dx * dx + dy * dy * 2 < 500
                                    : seed == 1 ? std::abs(dx) + std::abs(dy) < 21
                                                : (x / 8 + y / 8) % 2 == 0;
                    if (in) pixels[size_t(y) * size_t(w) + size_t(x)] = colours[seed];
                }
            gdi::HBITMAP bitmap = gdi::CreateBitmap(w, h, 1, 32, pixels.data());
            const std::string path = (runFolder().path() / ("picture" + std::to_string(seed) + ".bmp")).string();
            if (!gdi::SaveBitmapAsBmp(bitmap, platform::fromUtf8(path))) std::abort();
            gdi::DeleteObject(bitmap);
        }
        return true;
    }();
    (void)done;
}

Text richText(int i) {
    static const char* const goods[] = {"\xC4pfel", "Birnen", "K\xE4se", "Brot", "Kaffee"};
    const std::string price = std::to_string(1 + i % 9) + "," + std::to_string(10 + (i * 7) % 90);
    return platform::fromAnsi(std::string(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Liberation Sans;}})") +
                              R"({\colortbl ;\red0\green0\blue0;\red200\green0\blue0;}\pard\f0\fs20\cf1 )" +
                              goods[i % 5] + R"(\par\b\cf2 )" + price + R"(\b0\cf1\par})");
}

// Where cell i of an n-cell label lies: a grid over the A4 page whose
// cells overlap their right neighbours.
struct Place {
    Long left, top, width, height;
};
Place placeOf(int i, int n) {
    if (n <= 300) return {20 + (i % 15) * 138, 20 + (i / 15) * 146, 150, 110};
    return {20 + (i % 25) * 83, 20 + (i / 25) * 73, 92, 66};
}

// The page record of an n-cell label, pictures stored under the
// "kef-path" folder (".\name") as a saved label holds them. With resolved
// set, the pictures name their files, as the editor hands them to the
// engine.
Text labelRecord(vlkCellEd::kefCell& model, int n, bool resolved = false) {
    writePictures();
    vlkGen::zofStruc struc;
    Text cells;
    for (int i = 0; i < n; ++i) {
        const Place p = placeOf(i, n);
        Text name, record;
        switch (i % 3) {
            case 0: record = model.Create(vlkCellEd::idTxt, Text(), p.left, p.top, p.width, p.height, name, richText(i)); break;
            case 1: record = model.Create(vlkCellEd::idBarCode, Text(), p.left, p.top, p.width, p.height, name, Text()); break;
            default: {
                const Text file = u"picture" + CStr(Long((i / 3) % 3)) + u".bmp";
                record = model.Create(vlkCellEd::idPic, Text(), p.left, p.top, p.width, p.height, name,
                                      resolved ? folderText() + u"/" + file : u".\\" + file);
                Long start = 0, end = 0;
                Text value = struc.FieldName(record, 1, start, end) + u"\\VALUE";
                start = end = 0;
                struc.WriteProperty(record, value, u"TranspColor", CStr(Long(kMagenta)), start, end);
                break;
            }
        }
        Long start = 0, end = 0;
        Text field = u"PageCell" + CStr(Long(i + 1));
        struc.WriteStruc(cells, field, record, start, end);
    }
    return cells;
}

class BenchDocuments : public vlkCellEd::EditorDocuments {
public:
    void ExpandCurrencies() override {}
    Text ReplaceDataPath(const Text& iPath, bool) override {
        if (platform::TextView(iPath).substr(0, 2) == u".\\") return folderText() + u"/" + iPath.substr(2);
        return iPath;
    }
};

// A started editor on an A4 page at 100 %, in layout mode (Ctrl held while
// it starts) when asked: its grips follow the current cell.
struct Editor {
    celledtest::HostedEditor hosted;
    explicit Editor(bool layout = false) {
        runFolder();
        if (layout) win::PostKeyInput(win::VK_CONTROL, true);
        hosted.start([](vlkCellEd::ctlCellEdit&) { return std::make_shared<BenchDocuments>(); },
                     std::make_shared<vlkCellEd::StandInDialogs>(nullptr));
        if (layout) win::PostKeyInput(win::VK_CONTROL, false);
        win::DoEvents();
        hosted.host->namedPaths[u"kef-path"] = folderText();
        hosted.page(kPageWidth, kPageHeight);
    }
    // The host ends an editor with its Terminate, which takes the editor's
    // input controls out of the thread's control table. Without that every
    // editor of a run left its registrations behind and each load searched
    // all of them (a run's 300-cell loads grew from 58 to 80 ms over twelve
    // repetitions, and the 1,000-cell load ran after them). The whole
    // Terminate deletes the cells one by one (seconds for 1,000 cells,
    // untimed); its step for the input controls is enough here.
    ~Editor() {
        const auto global = platform::com::queryInterface<vlkGen::kefGlobal>(
            platform::com::applicationObject(u"vlkGen.kefGlobal"));
        if (global)
            if (const auto inputs = global->ContClass()) inputs->RemoveAllInput(editor().Controls().shared_from_this());
        hosted.stop();
    }
    vlkCellEd::ctlCellEdit& editor() { return *hosted.editor; }
    vlkCellEd::kefCell& model() { return hosted.editor->PageCell(); }
    [[gnu::noinline]] void load(const Text& record) {
        model().DeSerialize(record, u"label.pld");
        win::UpdateWindow(hosted.form->hWnd());
    }
};

// The editor with the 300-cell label loaded, for the page's benchmarks;
// in layout mode for the grips' drag.
Editor& loaded300(bool layout = false) {
    static Editor* editors[2] = {};
    Editor*& editor = editors[layout ? 1 : 0];
    if (!editor) {
        editor = new Editor(layout);
        editor->load(labelRecord(editor->model(), 300));
        editor->editor().SwapToCtl(nullptr);
        win::UpdateWindow(editor->hosted.form->hWnd());
    }
    return *editor;
}

// A model no editor listens to, with the printer the engine draws with,
// in the state a started editor leaves the process in: the library started
// and its objects (the work boxes the engine draws pictures through, the
// picture filter) made, as they are for the editor's own drawing. Without
// it the engine made them again for every picture, and the peer's time
// depended on whether an editor had run before it (45 against 90 ms).
std::unique_ptr<vlkCellEd::kefCell> loneModel() {
    static const bool started = [] {
        Editor warm;
        return true;
    }();
    (void)started;
    auto model = std::make_unique<vlkCellEd::kefCell>();
    model->prt = std::make_shared<vlkGen::kefPrinter>();
    return model;
}

// An image of the page's size at 100 % (96 dpi) the engine draws into.
struct PageImage {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP bitmap = nullptr;
    gdi::HGDIOBJ old = nullptr;
    PageImage() {
        dc = gdi::CreateCompatibleDC(nullptr);
        bitmap = gdi::CreateBitmap(gdi::MulDiv(kPageWidth, 96, 254), gdi::MulDiv(kPageHeight, 96, 254), 1, 32, nullptr);
        old = gdi::SelectObject(dc, bitmap);
    }
    ~PageImage() {
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
    void clear() { gdi::PatBlt(dc, 0, 0, gdi::MulDiv(kPageWidth, 96, 254), gdi::MulDiv(kPageHeight, 96, 254), gdi::WHITENESS); }
    // The cells of the model drawn as one page record, in list order, the
    // pictures resolved as the editor resolves them for its views.
    void draw(vlkCellEd::kefCell& model, const std::vector<Long>& cells, vlkGen::kefPrinter& printer) {
        vlkGen::zofStruc struc;
        Text page;
        for (Long i : cells) {
            const Long l = model.Left(i), t = model.Top(i);
            Text content = model.Content(i);
            if (model.TypeID(i) == vlkCellEd::idPic) {
                Long start = 0, end = 0, crypt = -1, code = -1;
                Text value = u"VALUE";
                const Text stored = struc.ReadField(content, value, start, end);
                start = end = 0;
                value = u"VALUE";
                struc.WriteField(content, value, folderText() + u"/" + stored.substr(2), start, end, crypt, code);
            }
            printer.CellAdd(page, content, l, t, l + model.width(i), t + model.height(i));
        }
        Long target = Long(uint32_t(reinterpret_cast<uintptr_t>(dc)));
        printer.PrintCell(page, 0, 0, kPageWidth, kPageHeight, &target);
    }
};

std::vector<Long> allCells(vlkCellEd::kefCell& model) {
    std::vector<Long> out;
    for (Long i = 0; i < model.CellCount(); ++i) out.push_back(i);
    return out;
}

void BM_LoadLabelIntoEditor(benchmark::State& state) {
    const int n = int(state.range(0));
    // The process's first load also pays for what the process sets up once
    // (measured: 60-81 ms against 52-56 ms for each load after it), a third
    // of it in the mean of three iterations; the peer, warmed by
    // loneModel, runs tens of iterations. One load before the timed ones.
    static const bool warmed = [] {
        Editor warm;
        warm.load(labelRecord(warm.model(), 300));
        return true;
    }();
    (void)warmed;
    Text record;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>();
        if (record.empty()) record = labelRecord(editor->model(), n);
        state.ResumeTiming();
        editor->load(record);
        state.PauseTiming();
        if (editor->model().CellCount() != n) state.SkipWithError("the label did not load");
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = n;
}
BENCHMARK(BM_LoadLabelIntoEditor)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same label loaded into a label document on its silent host, its
// pictures stored under the same folder; the document made and ended
// outside the timing, as the editor is.
void BM_LoadLabelIntoDocument(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto document = [] {
        auto d = std::make_unique<vlkCellEd::LabelDocument>();
        d->host()->namedPaths[u"kef-path"] = folderText();
        return d;
    };
    // As the editor's: the process's first load apart.
    static const bool warmed = [&] {
        auto warm = document();
        warm->PageCell().DeSerialize(labelRecord(warm->PageCell(), 300), u"label.pld");
        return true;
    }();
    (void)warmed;
    Text record;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = document();
        if (record.empty()) record = labelRecord(d->PageCell(), n);
        state.ResumeTiming();
        d->PageCell().DeSerialize(record, u"label.pld");
        state.PauseTiming();
        if (d->PageCell().CellCount() != n) state.SkipWithError("the label did not load");
        d.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = n;
}
BENCHMARK(BM_LoadLabelIntoDocument)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Closing a loaded label: the host's Terminate of the editor, which
// deletes every cell.
void BM_CloseLabel(benchmark::State& state) {
    const int n = int(state.range(0));
    Text record;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>();
        if (record.empty()) record = labelRecord(editor->model(), n);
        editor->load(record);
        state.ResumeTiming();
        editor->editor().Terminate();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = n;
}
BENCHMARK(BM_CloseLabel)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the model's DeSerialize alone and the engine drawing the same
// cells onto an image of the page.
void BM_PeerModelAndEngineDrawing(benchmark::State& state) {
    const int n = int(state.range(0));
    auto model = loneModel();
    const Text record = labelRecord(*model, n);
    PageImage image;
    for (auto _ : state) {
        model->DeSerialize(record, u"label.pld");
        image.clear();
        image.draw(*model, allCells(*model), *model->prt);
    }
    state.counters["cells"] = double(model->CellCount());
}
BENCHMARK(BM_PeerModelAndEngineDrawing)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DeSerializeAlone(benchmark::State& state) {
    const int n = int(state.range(0));
    auto model = loneModel();
    const Text record = labelRecord(*model, n);
    for (auto _ : state) model->DeSerialize(record, u"label.pld");
    state.counters["cells"] = double(model->CellCount());
}
BENCHMARK(BM_DeSerializeAlone)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RepaintWholePage(benchmark::State& state) {
    Editor& e = loaded300();
    const win::HWND page = e.editor().Page->hWnd();
    for (auto _ : state) {
        win::InvalidateRect(page, nullptr, true);
        win::UpdateWindow(page);
    }
}
BENCHMARK(BM_RepaintWholePage)->Unit(benchmark::kMillisecond);

// The peer: the engine drawing the 300 cells onto an image of the page.
void BM_PeerEngineDrawsPage(benchmark::State& state) {
    auto model = loneModel();
    model->DeSerialize(labelRecord(*model, 300), u"label.pld");
    PageImage image;
    for (auto _ : state) {
        image.clear();
        image.draw(*model, allCells(*model), *model->prt);
    }
}
BENCHMARK(BM_PeerEngineDrawsPage)->Unit(benchmark::kMillisecond);

void BM_MoveCell(benchmark::State& state) {
    Editor& e = loaded300();
    vlkCellEd::kefCell& model = e.model();
    const Long left = model.Left(kMovedCell), top = model.Top(kMovedCell);
    const Long width = model.width(kMovedCell), height = model.height(kMovedCell);
    long moves = 0;
    for (auto _ : state) {
        model.ChangePosition(kMovedCell, left + (moves % 2 ? 0 : 30), top, width, height, 15, true);
        win::UpdateWindow(e.hosted.form->hWnd());
        ++moves;
    }
}
BENCHMARK(BM_MoveCell)->Unit(benchmark::kMillisecond);

void BM_GripDragStep(benchmark::State& state) {
    Editor& e = loaded300(true);
    vlkCellEd::ctlCellEdit& editor = e.editor();
    editor.SwapToCtl(e.model().Control(kMovedCell));
    win::UpdateWindow(e.hosted.form->hWnd());
    auto& grip = editor.control(u"Grip", 8);
    const Single half = Single(grip.Width() / 2);
    long step = 0;
    for (auto _ : state) {
        // One millimetre right or back, each at a new cursor position.
        const Single dx = step % 2 ? -1 : 1;
        win::SetCursorPos(100 + int(step % 500), 100);
        editor.Grip_MouseMove(8, 1, 0, half + dx, half);
        win::UpdateWindow(e.hosted.form->hWnd());
        ++step;
    }
    editor.Grip_MouseUp(8, 1, 0, 0, 0);
    editor.SwapToCtl(nullptr);
    win::UpdateWindow(e.hosted.form->hWnd());
}
BENCHMARK(BM_GripDragStep)->Unit(benchmark::kMillisecond);

// The peer of a move and a drag step: the same change on a model alone,
// and the engine drawing the cells under the cell's old and new
// rectangles, clipped to them.
void BM_PeerMoveAndDrawBothPlaces(benchmark::State& state) {
    auto model = loneModel();
    model->DeSerialize(labelRecord(*model, 300), u"label.pld");
    const Long left = model->Left(kMovedCell), top = model->Top(kMovedCell);
    const Long width = model->width(kMovedCell), height = model->height(kMovedCell);
    PageImage image;
    const auto px = [](Long units) { return gdi::MulDiv(units, 96, 254); };
    long moves = 0;
    for (auto _ : state) {
        const Long from = model->Left(kMovedCell);
        model->ChangePosition(kMovedCell, left + (moves % 2 ? 0 : 30), top, width, height, 15, true);
        const Long to = model->Left(kMovedCell);
        // What lies under the two rectangles, in list order.
        std::vector<Long> under;
        for (Long i = 0; i < model->CellCount(); ++i) {
            const Long l = model->Left(i), t = model->Top(i), r = l + model->width(i), b = t + model->height(i);
            const bool overOld = l < from + width && r > from && t < top + height && b > top;
            const bool overNew = l < to + width && r > to && t < top + height && b > top;
            if (overOld || overNew) under.push_back(i);
        }
        gdi::HRGN clip = gdi::CreateRectRgn(px(std::min(from, to)), px(top), px(std::max(from, to) + width),
                                            px(top + height));
        gdi::SelectClipRgn(image.dc, clip);
        image.draw(*model, under, *model->prt);
        gdi::SelectClipRgn(image.dc, nullptr);
        gdi::DeleteObject(clip);
        ++moves;
    }
}
BENCHMARK(BM_PeerMoveAndDrawBothPlaces)->Unit(benchmark::kMillisecond);

}  // namespace
