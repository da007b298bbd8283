// The print-speed road's labels, printed one after the other on the PDF
// printer as the shell asks for them, read back by outside judges and held
// against what they printed before the road was made faster: the words
// and their boxes (pdftotext -bbox), the EAN (zbarimg on the page as
// pdftoppm rasterises it) and the ink over a grid of the label (the
// picture and the bars, which hold no words). Labels follow each other on
// one editor, so whatever the road keeps from one label to the next must
// never show on another.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"
#include "platform/win/Testing.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/LabelRoad.h"
#include "tests/celleditor/support/PrintSpeedLabels.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace ps = printspeed;

// The labels each run prints: every label of the set when asked for
// (VLK_PRINTSPEED_ALL, as when the reference is written), else every fifth,
// a road of 20 labels that still changes every field from one to the next.
bool allLabels() { return std::getenv("VLK_PRINTSPEED_ALL") || std::getenv("VLK_REGENERATE"); }

// Rasterised at 200 dpi: the label's 100 x 70 millimetres from the
// sheet's top left, the ink in blocks of 5 millimetres (50 tenths).
constexpr int kDpi = 200;
constexpr int kBlockMm = 5;

// What the judges say of one printed label, a line per finding: the
// words with their boxes, the codes, "p" the ink of the picture cell, then
// the ink grid.
std::string judged(const fs::path& pdf) {
    std::string out = wordFindings(pdf);
    const GreyMap map = labelGreyMap(pdf, ps::kWidthMm, ps::kHeightMm, kDpi);
    if (map.pixels.empty()) return out + "no page picture\n";
    out += codeFindings(map);
    const ps::Box picture = ps::kPictureCell;
    out += "p " + std::to_string(inkOf(map, picture.x1, picture.y1, picture.x2, picture.y2)) + "\n";
    return out + inkGridFindings(map, ps::kWidthMm * 10, ps::kHeightMm * 10, kBlockMm);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
double number(const std::string& s) {
    double v = NAN;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class PrintSpeedTest : public LabelRoadTest {
protected:
    // A label through the shell's series on the template, then printed:
    // the document, or an empty path when none came.
    fs::path printLabel(const fs::path& templ, const ps::SpeedLabel& l) {
        series(ps::openQuestions(templ));
        series(ps::fillQuestions(l));
        series(ps::scriptQuestions());
        return print();
    }
};

TEST_F(PrintSpeedTest, EveryLabelPrintsWhatItPrintedBefore) {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    for (const char* tool : {"pdftoppm", "zbarimg"}) {
        if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
    }
    const fs::path reference = fs::path(fixtures) / "celleditor" / "printspeed-labels.txt";
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures));
    const fs::path templ = templates_ / "Preisschild.pld";
    std::ofstream(templ, std::ios::binary) << ps::templateDocument();

    // The reference: a block per label, "label <n>" and its findings.
    std::vector<std::vector<std::string>> expected(ps::kLabels);
    if (!std::getenv("VLK_REGENERATE")) {
        std::ifstream in(reference, std::ios::binary);
        ASSERT_TRUE(in.good()) << "no reference " << reference;
        int label = -1;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("label ")) {
                label = int(number(line.substr(6)));
            } else if (label >= 0 && label < ps::kLabels) {
                expected[size_t(label)].push_back(line);
            }
        }
    }

    std::string written;
    const int step = allLabels() ? 1 : 5;
    for (int i = 0; i < ps::kLabels; i += step) {
        SCOPED_TRACE("label " + std::to_string(i));
        const ps::SpeedLabel l = ps::speedLabel(i);
        const fs::path pdf = printLabel(templ, l);
        ASSERT_FALSE(pdf.empty());
        // Its only refusals: feature lines that fit no feature cell, each
        // named (the two cells hold two lines each).
        for (const Text& refusal : platform::Split(ask(u"getlasterror"), u"\r\n")) {
            if (refusal.empty()) continue;
            const std::string r = platform::toUtf8(refusal);
            EXPECT_TRUE(r.starts_with("4741 ") && std::any_of(l.features.begin(), l.features.end(), [&](const std::string& f) {
                            return r.find("\"" + f + "\"") != std::string::npos;
                        }))
                << r;
        }
        const std::string found = judged(pdf);
        written += "label " + std::to_string(i) + "\n" + found;
        for (const fs::path& f : pdfFiles()) fs::remove(f);
        // The judges must have something to compare: the name's words, the
        // label's own EAN, ink.
        EXPECT_NE(found.find("c EAN-13:" + l.ean + "\n"), std::string::npos) << found;
        EXPECT_NE(found.find(" " + l.price + "\n"), std::string::npos) << found;
        const size_t ink = found.find("\np ");
        EXPECT_GT(ink == std::string::npos ? 0 : number(found.substr(ink + 3, found.find('\n', ink + 1) - ink - 3)), 20)
            << "the product picture is printed";
        if (std::getenv("VLK_REGENERATE")) continue;
        const std::vector<std::string> got = splitLines(found);
        const std::vector<std::string>& want = expected[size_t(i)];
        expectFindingsAgree(want, got, found);
    }
    if (std::getenv("VLK_REGENERATE")) {
        std::ofstream(reference, std::ios::binary) << written;
        GTEST_SKIP() << "wrote " << reference;
    }
    EXPECT_EQ(priceWindows(), 0u);
    EXPECT_TRUE(win::ShownDialogs().empty());
}

// The images of a document as pdfimages lists them: number, encoding
// ("jpeg" for a file passed through, "image" for pixels) and size.
struct ListedImage {
    int number = 0;
    std::string enc;
    int width = 0, height = 0;
};
std::vector<ListedImage> listedImages(const fs::path& pdf) {
    std::vector<ListedImage> out;
    const auto listed = printtest::run({printtest::findProgram("pdfimages"), "-list", pdf.string()});
    const std::vector<std::string> lines = splitLines(listed.output);
    for (size_t k = 2; k < lines.size(); ++k) {
        const auto f = words(lines[k]);
        if (f.size() < 9) continue;
        out.push_back({int(number(f[1])), f[8], int(number(f[3])), int(number(f[4]))});
    }
    return out;
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of the document's embedded font programs: the streams of the
// objects its FontFile, FontFile2 and FontFile3 entries name.
size_t fontBytes(const fs::path& pdf) {
    const std::string doc = fileBytes(pdf);
    size_t total = 0;
    for (const char* key : {"/FontFile ", "/FontFile2 ", "/FontFile3 "}) {
        for (size_t at = doc.find(key); at != std::string::npos; at = doc.find(key, at + 1)) {
            const auto f = words(doc.substr(at, 40));
            if (f.size() < 2) continue;
            const size_t object = doc.find("\n" + f[1] + " 0 obj");
            const size_t start = object == std::string::npos ? object : doc.find("stream", object);
            const size_t end = start == std::string::npos ? start : doc.find("endstream", start);
            if (end != std::string::npos) total += end - start;
        }
    }
    return total;
}

// The product picture, a JPEG file, goes into the label's document as that
// file: pdfimages lists it as jpeg at the file's size and gives back the
// file byte for byte; and the document is no larger than the file, the
// fonts and 10 kB.
TEST_F(PrintSpeedTest, TheProductPictureGoesIntoTheDocumentAsItsFile) {
    if (printtest::findProgram("pdfimages").empty()) SKIP_OR_FAIL("pdfimages is not installed");
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures, 3));
    const fs::path templ = templates_ / "Preisschild.pld";
    std::ofstream(templ, std::ios::binary) << ps::templateDocument();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        const ps::SpeedLabel l = ps::speedLabel(i);
        const fs::path pdf = printLabel(templ, l);
        ASSERT_FALSE(pdf.empty());
        const fs::path file = ps::picturePath(pictures, l.picture);
        const auto images = listedImages(pdf);
        ASSERT_EQ(images.size(), 1u) << "the product picture, nothing else";
        EXPECT_EQ(images[0].enc, "jpeg");
        EXPECT_EQ(images[0].width, 320);
        EXPECT_EQ(images[0].height, 240);
        const fs::path out = folder_ / "bild";
        printtest::run({printtest::findProgram("pdfimages"), "-all", pdf.string(), out.string()});
        EXPECT_EQ(fileBytes(folder_ / "bild-000.jpg"), fileBytes(file)) << "the file as it is";
        // The fonts' programs are the document's other large part.
        EXPECT_LE(fs::file_size(pdf), fs::file_size(file) + fontBytes(pdf) + 10 * 1024);
        for (const fs::path& f : pdfFiles()) fs::remove(f);
        fs::remove(folder_ / "bild-000.jpg");
    }
}

// Pictures that are not a JPEG file's own decoding go in as pixels: a PNG
// product picture, and a JPEG drawn through a transparent colour.
TEST_F(PrintSpeedTest, OtherProductPicturesGoInAsPixels) {
    if (printtest::findProgram("pdfimages").empty()) SKIP_OR_FAIL("pdfimages is not installed");
    const char* fixtures = std::getenv("VLK_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures, 2));
    // Label 1's picture is a PNG.
    query_->addPicture("fast", ps::speedLabel(1).ean, fileBytes(fs::path(fixtures) / "imaging" / "rgb16.png"));
    struct Case {
        const char* name;
        int label;
        std::string pictureProperties;
    };
    // The transparent colour is one the picture shows: its top-left pixel's.
    gdi::Picture decoded =
        platform::imaging::LoadImageFile(platform::fromUtf8(ps::picturePath(pictures, ps::speedLabel(0).picture).string()));
    std::vector<uint32_t> pixels;
    gdi::GetBitmapBits32(reinterpret_cast<gdi::HBITMAP>(decoded.handle), &pixels);
    platform::imaging::DeletePicture(decoded);
    ASSERT_FALSE(pixels.empty());
    const uint32_t corner = pixels.front();
    const long colour = long(gdi::RGB(int(corner >> 16 & 0xFF), int(corner >> 8 & 0xFF), int(corner & 0xFF)));
    const Case cases[] = {{"a PNG", 1, ""},
                          {"a JPEG with a transparent colour", 0, "TranspColor=\"" + std::to_string(colour) + "\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path templ = templates_ / "Transparent.pld";
        std::ofstream(templ, std::ios::binary) << ps::templateDocument({}, c.pictureProperties);
        const fs::path pdf = printLabel(templ, ps::speedLabel(c.label));
        ASSERT_FALSE(pdf.empty());
        const auto images = listedImages(pdf);
        ASSERT_FALSE(images.empty());
        for (const ListedImage& image : images) EXPECT_EQ(image.enc, "image");
        for (const fs::path& f : pdfFiles()) fs::remove(f);
    }
}

// The host's series draws nothing while a question runs (each cell the
// road deleted, loaded or filled used to repaint the page at once): the
// editor is left to be drawn once, and draws as soon as it is asked to; a
// question that is no part of a series leaves drawing alone.
TEST_F(PrintSpeedTest, TheSeriesLeavesTheEditorToBeDrawnOnce) {
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures, 1));
    const fs::path templ = templates_ / "Preisschild.pld";
    std::ofstream(templ, std::ios::binary) << ps::templateDocument();
    const win::HWND page = editor->picPageViewPort->hWnd();
    const auto pending = [&] { return win::GetUpdateRect(page, nullptr, false); };
    pump();
    ASSERT_FALSE(pending());
    std::vector<Text> questions = ps::openQuestions(templ);
    for (const auto& part : {ps::fillQuestions(ps::speedLabel(0)), ps::scriptQuestions(), ps::printQuestions()})
        questions.insert(questions.end(), part.begin(), part.end());
    for (const Text& q : questions) {
        SCOPED_TRACE(platform::toUtf8(q));
        ask(q);
        EXPECT_TRUE(pending()) << "the page is left to be drawn";
        win::UpdateWindow(win::HWND(editor->hWnd()));
        EXPECT_FALSE(pending()) << "and draws when asked";
    }
    EXPECT_EQ(editor->PageCell().CellCount(), 9);
    ask(u"getlableid");
    EXPECT_FALSE(pending()) << "a question that is no part of a series";
    // A refused series question draws again as well.
    ask(u"dontshowsavedlables silent <Label>" + platform::fromUtf8((templates_ / "fehlt.pld").string()) + u"</Label>");
    win::InvalidateRect(page, nullptr, true);
    win::UpdateWindow(win::HWND(editor->hWnd()));
    EXPECT_FALSE(pending());
}

// The paints of a tree of windows, counted by a procedure put before each
// window's own; each window's own procedure back when the count ends.
class WindowPaints {
public:
    explicit WindowPaints(win::HWND top) {
        std::vector<win::HWND> all = win::EnumChildWindows(top);
        all.push_back(top);
        for (const win::HWND h : all)
            windows()[h] = {win::SetWindowLongPtr(h, win::GWL_WNDPROC, win::ProcedureValue(&counting)), 0};
    }
    ~WindowPaints() {
        for (const auto& [h, w] : windows())
            if (win::IsWindow(h)) win::SetWindowLongPtr(h, win::GWL_WNDPROC, w.procedure);
        windows().clear();
    }
    int total() const {
        int n = 0;
        for (const auto& entry : windows()) n += entry.second.paints;
        return n;
    }
    int most() const {
        int n = 0;
        for (const auto& entry : windows()) n = std::max(n, entry.second.paints);
        return n;
    }
    bool watches(win::HWND h) const { return windows().contains(h); }
    std::string mostPainted() const {
        win::HWND most = 0;
        int n = 0;
        for (const auto& [h, w] : windows())
            if (w.paints > n) n = w.paints, most = h;
        return most ? platform::toUtf8(win::GetClassName(most)) : std::string();
    }

private:
    struct Watched {
        win::LONG_PTR procedure = 0;
        int paints = 0;
    };
    static std::map<win::HWND, Watched>& windows() {
        static std::map<win::HWND, Watched> map;
        return map;
    }
    static win::LRESULT counting(win::HWND h, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
        Watched& w = windows()[h];
        if (m == win::WM_PAINT) ++w.paints;
        return win::CallWindowProc(w.procedure, h, m, wp, lp);
    }
};

// A label of the host's series (opened on the kept template, filled, its
// scripts run, printed) makes no cell view's picture and paints no window
// while the series runs: the host's next paint makes each changed view's
// picture once and paints each window once, and the page then shows what
// painting every view at once shows.
TEST_F(PrintSpeedTest, ASeriesMakesNoViewPictureUntilTheEditorIsPainted) {
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures, 2));
    const fs::path templ = templates_ / "Preisschild.pld";
    std::ofstream(templ, std::ios::binary) << ps::templateDocument();
    ASSERT_FALSE(printLabel(templ, ps::speedLabel(0)).empty());
    pump();
    ASSERT_EQ(editor->picturesOwedForTests(), 0u);
    const win::HWND top = win::HWND(editor->hWnd());

    const int before = editor->picturesMadeForTests();
    int owed = 0;
    {
        WindowPaints paints(top);
        ASSERT_FALSE(printLabel(templ, ps::speedLabel(1)).empty());
        EXPECT_EQ(editor->picturesMadeForTests(), before) << "a view's picture made during the series";
        EXPECT_EQ(paints.total(), 0) << "a window painted during the series";
        for (const win::HWND h : win::EnumChildWindows(top))
            EXPECT_TRUE(paints.watches(h)) << "the kept page's windows";
        owed = int(editor->picturesOwedForTests());
        // The picture, the EAN and the effect texts the fill changed; never
        // more than the page's views.
        EXPECT_GT(owed, 1);
        EXPECT_LE(owed, int(editor->PageCell().CellCount()));
        // The host's next paint, at once: a pump of the queue would also let
        // a timer that fell due on a loaded machine paint a window again.
        win::UpdateWindow(top);
        EXPECT_EQ(editor->picturesMadeForTests() - before, owed) << "each owed picture made once";
        EXPECT_EQ(editor->picturesOwedForTests(), 0u);
        EXPECT_GT(paints.total(), 0);
        EXPECT_EQ(paints.most(), 1) << "a window painted more than once: " << paints.mostPainted();
    }
    // What the window shows once nothing changes it any more: on a loaded
    // machine a timer or a posted step may still be drawing a part of it.
    const auto settled = [&] {
        win::testing::WindowPixels shown = win::testing::CaptureWindow(top);
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pump();
            win::testing::WindowPixels again = win::testing::CaptureWindow(top);
            if (again.pixels == shown.pixels) break;
            shown = std::move(again);
        }
        return shown;
    };
    const win::testing::WindowPixels painted = settled();
    auto& cells = editor->PageCell();
    for (Long i = 0; i < cells.CellCount(); ++i) cells.RedrawCell(i, true);
    pump();
    EXPECT_GT(editor->picturesMadeForTests() - before, owed) << "the views painted at once";
    const win::testing::WindowPixels atOnce = settled();
    ASSERT_EQ(painted.width, atOnce.width);
    ASSERT_EQ(painted.height, atOnce.height);
    int x0 = painted.width, y0 = painted.height, x1 = -1, y1 = -1;
    for (int y = 0; y < painted.height; ++y)
        for (int x = 0; x < painted.width; ++x)
            if (painted.at(x, y) != atOnce.at(x, y))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    const win::HWND under = x1 < 0 ? 0 : win::ChildWindowFromPoint(top, win::POINT{x0, y0});
    EXPECT_TRUE(painted.pixels == atOnce.pixels)
        << "the owed pictures show what painting at once shows; they differ in " << x0 << "," << y0 << " to " << x1
        << "," << y1 << " in " << (under ? platform::toUtf8(win::GetClassName(under)) : "");
}

// A template read again resets the page the last label left instead of
// building it anew. Its page script moves the trade mark down, puts the
// francs off the label and deletes a feature cell for some labels; each
// label printed after others on the kept template judges as the same label
// printed by an editor of its own.
TEST_F(PrintSpeedTest, AKeptTemplatePrintsAsAFreshEditor) {
    for (const char* tool : {"pdftoppm", "zbarimg"}) {
        if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
    }
    const fs::path pictures = folder_ / "bilder";
    fs::create_directories(pictures);
    constexpr int kCount = 9;
    ASSERT_TRUE(ps::answerLabels(*rpc_, *query_, pictures, kCount));
    const fs::path templ = templates_ / "Preisschild.pld";
    // Grams run 125, 250, ... 1000 with the label's number.
    std::ofstream(templ, std::ios::binary) << ps::templateDocument(
        "  If [Gramm&] Mod 3 = 0 Then PageElements.Left(PageElements.IndexByName(\"Franken\")) = 2000\r\n"
        "  If [Gramm&] > 600 Then PageElements.Top(PageElements.IndexByName(\"Marke\")) = 90\r\n"
        "  If [Gramm&] = 875 Then PageElements.Delete PageElements.IndexByName(\"Merkmale2\")\r\n");
    const auto judgedLabel = [&](int i) {
        const fs::path pdf = printLabel(templ, ps::speedLabel(i));
        const std::string found = pdf.empty() ? std::string() : judged(pdf);
        for (const fs::path& f : pdfFiles()) fs::remove(f);
        return found;
    };
    // One editor for all the labels; the views of the page after each open.
    std::vector<std::string> kept;
    std::vector<std::vector<ObjectRef>> views;
    for (int i = 0; i < kCount; ++i) {
        kept.push_back(judgedLabel(i));
        std::vector<ObjectRef> now;
        series(ps::openQuestions(templ));
        for (Long c = 0; c < editor->PageCell().CellCount(); ++c) now.push_back(editor->PageCell().Control(c));
        views.push_back(now);
    }
    // Opened again after a label that kept all its cells, the page keeps
    // its views; after the label that deleted one it is built anew.
    for (int i = 1; i < kCount; ++i) {
        const bool deleted = ps::speedLabel(i).grams == "875";
        SCOPED_TRACE("after label " + std::to_string(i));
        EXPECT_EQ(views[size_t(i)].size(), 9u);
        if (deleted) {
            EXPECT_NE(views[size_t(i)], views[size_t(i - 1)]) << "built anew";
        } else {
            EXPECT_EQ(views[size_t(i)], views[size_t(i - 1)]) << "kept";
        }
    }
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        editor = nullptr;
        hosted_.stop();
        startEditor();
        const std::string fresh = judgedLabel(i);
        ASSERT_FALSE(fresh.empty());
        const std::vector<std::string> want = splitLines(fresh), got = splitLines(kept[size_t(i)]);
        expectFindingsAgree(want, got, kept[size_t(i)]);
    }
}

}  // namespace
}  // namespace celledtest
