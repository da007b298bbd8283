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
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Conversions.h"
#include "platform/forms/PictureBox.h"
#include "platform/win/Paint.h"
#include "src/celleditor/model/kefCell.h"
#include "tests/celleditor/support/LabelRoad.h"
#include "tests/celleditor/support/PrintSpeedLabels.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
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

class PrintSpeedTest : public LabelRoadTest {};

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
        series(ps::openQuestions(templ));
        series(ps::fillQuestions(l));
        series(ps::scriptQuestions());
        const fs::path pdf = print();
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
        EXPECT_EQ(got.size(), want.size()) << found;
        for (size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
            EXPECT_TRUE(findingsAgree(want[k], got[k])) << "finding " << k << "\n  before: " << want[k] << "\n  now:    " << got[k];
        }
    }
    if (std::getenv("VLK_REGENERATE")) {
        std::ofstream(reference, std::ios::binary) << written;
        GTEST_SKIP() << "wrote " << reference;
    }
    EXPECT_EQ(priceWindows(), 0u);
    EXPECT_TRUE(win::ShownDialogs().empty());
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

}  // namespace
}  // namespace celledtest
