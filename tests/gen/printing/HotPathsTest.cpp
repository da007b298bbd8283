// The hot paths of the rendering engine give exactly the results they gave
// before they were made faster: a corpus of texts wrapped by SimpleTextPrint
// breaks where it broke, and a page of 500 cells records the same drawing
// calls. The references in tests/fixtures/printing (gzip-compressed text,
// read them with zcat) were written by the slow code; with
// VLK_HOTPATHS_WRITE set to a folder the tests write their results there
// instead of comparing (only for a deliberate change of output).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "tests/gen/printing/PrinterFixture.h"

namespace {

using namespace vlkGen;
using namespace printtest;
namespace gdi = platform::gdi;
namespace fs = std::filesystem;

// The same numbers on every machine and library, unlike the standard
// distributions.
struct Lcg {
    uint32_t state;
    uint32_t below(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

// Words of price tags with kerning pairs, ligature candidates, accents,
// hyphens (never a break), figures and a word longer than any line; then
// pieces the measuring cannot take from single characters: other scripts,
// combining marks, surrogate pairs, right-to-left text, tabs, invisible
// breaks and presentation ligatures.
const char16_t* const Words[] = {
    u"Preis", u"je", u"Kilogramm", u"Bio-Vollmilch", u"3,8%", u"Fett", u"aus", u"der", u"Region",
    u"unge\u00F6ffnet", u"gek\u00FChlt", u"haltbar", u"bis", u"AVATAR", u"Tower", u"Wasser", u"Kaffee",
    u"Pfeffer", u"office", u"fjord", u"Yacht", u"LTV", u"To", u"\"Tee\"", u"Stra\u00DFe", u"Gr\u00F6\u00DFe",
    u"\u00C4pfel", u"\u0152uvre", u"na\u00EFve", u"caf\u00E9", u"1.299,00", u"0,99", u"\u20AC", u"\u2013",
    u"\u201EAngebot\u201C", u"'quoted'", u"(Stk.)", u"Art.-Nr.", u"#42", u"50%", u"x", u"i", u"W", u"WWWWWW",
    u"iiiiiiii", u"Donaudampfschifffahrtsgesellschaftskapit\u00E4n", u"AT&T", u"Tel.:", u"mail@example.org",
    u"Yv", u"P.A.", u"F.", u"r,", u"y.", u"ffi", u"fl", u"Th", u"A-V", u"1/2", u"\u00BD", u"\u00A9", u"\u00AE",
    u"\u2122", u"\u2026", u"\u00BB", u"\u00AB", u"\u00B0C", u"\u00B5g", u"\u00D7", u"\u00F7",
};
const char16_t* const Unusual[] = {
    u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", u"\u041F\u0440\u0438\u0432\u0435\u0442", u"e\u0301",
    u"\u4EF7\u683C", u"\U0001F600", u"\u0633\u0639\u0631", u"\t", u"a\u00ADb", u"\u200B", u"\uFB01",
    u"A\u0308", u"\u0301",
};
const char16_t* const Gaps[] = {u" ", u" ", u" ", u" ", u" ", u"  ", u"\r\n", u" \r\n", u"\n", u"\r"};

struct WrapCase {
    Text text;
    Text font;
    Long size;
    bool bold, center;
    Long insert;
};

std::vector<WrapCase> wrapCorpus() {
    const Text fonts[] = {u"Times New Roman", u"Arial", u"Courier New", u""};
    const Long sizes[] = {6, 8, 10, 10, 12, 18, 24};
    Lcg r{20240611u};
    std::vector<WrapCase> corpus;
    for (int i = 0; i < 200; ++i) {
        WrapCase c;
        c.font = fonts[r.below(4)];
        c.size = sizes[r.below(7)];
        c.bold = r.below(4) == 0;
        c.center = r.below(3) == 0;
        c.insert = r.below(3) == 0 ? Long(r.below(80)) : -1;
        const bool unusual = i % 5 == 4;
        const uint32_t tokens = i < 4 ? 0 : r.below(i % 7 == 0 ? 60 : 24);
        if (r.below(6) == 0) c.text += u" ";
        for (uint32_t t = 0; t < tokens; ++t) {
            if (t > 0) c.text += Gaps[r.below(10)];
            c.text += unusual && r.below(5) == 0 ? Unusual[r.below(std::size(Unusual))] : Words[r.below(std::size(Words))];
        }
        switch (i) {
            case 1: c.text = u" "; break;
            case 2: c.text = u"W"; break;
            case 3: c.text = u"\r\n"; break;
            default: break;
        }
        if (i % 11 == 0 && !c.text.empty()) c.text += u" \u20AC";
        if (i % 13 == 0) c.text += u"   ";
        corpus.push_back(std::move(c));
    }
    return corpus;
}

// Columns of 80 mm, 35 mm, 13 mm and 4 mm at 300 dpi.
constexpr Long Widths[] = {945, 413, 154, 47};

// Control characters escaped, and outside texts the handle of a drawing
// object (which differs from run to run) as "#h".
std::string escaped(const std::string& s) {
    const bool text = s.rfind("TextOut(", 0) == 0 || s.rfind("ExtTextOut(", 0) == 0;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (!text && c == '#' && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
            out += "#h";
            while (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// The recorded calls of a wrap, the written texts given as the places of
// the source they come from (the first place at or after the last one), so
// the reference stays small; calls that select objects are left out.
std::string encodeWrap(const std::vector<std::string>& recorded, const std::string& source) {
    std::string out;
    size_t from = 0;
    for (const std::string& call : recorded) {
        if (call.rfind("SelectObject(", 0) == 0) continue;
        out += ' ';
        const size_t open = call.find('"');
        const size_t close = call.rfind('"');
        if (call.rfind("TextOut(", 0) == 0 && open != std::string::npos && close > open) {
            const std::string written = call.substr(open + 1, close - open - 1);
            const size_t at = written.empty() ? from : source.find(written, from);
            if (at != std::string::npos) {
                out += call.substr(8, open - 8 - 1) + "@" + std::to_string(at) + ":" + std::to_string(written.size());
                from = at;
                continue;
            }
        }
        out += escaped(call);
    }
    return out;
}

// Writes the lines to the folder named by VLK_HOTPATHS_WRITE and returns
// true, or returns false when it is not set.
bool writeInstead(const char* name, const std::vector<std::string>& lines) {
    const char* folder = std::getenv("VLK_HOTPATHS_WRITE");
    if (folder == nullptr) return false;
    gzFile out = gzopen((fs::path(folder) / name).c_str(), "wb9");
    EXPECT_NE(out, nullptr) << folder;
    if (out == nullptr) return true;
    for (const std::string& line : lines) gzwrite(out, (line + '\n').data(), unsigned(line.size() + 1));
    gzclose(out);
    return true;
}

std::vector<std::string> readLines(const char* name) {
    const char* fixtures = std::getenv("VLK_FIXTURES");
    EXPECT_NE(fixtures, nullptr) << "VLK_FIXTURES names the fixtures folder";
    std::vector<std::string> lines;
    if (fixtures == nullptr) return lines;
    const fs::path file = fs::path(fixtures) / "printing" / name;
    gzFile in = gzopen(file.c_str(), "rb");
    EXPECT_NE(in, nullptr) << file;
    if (in == nullptr) return lines;
    std::string line;
    char buffer[4096];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
            } else {
                lines.push_back(line);
                line.clear();
            }
        }
    }
    gzclose(in);
    return lines;
}

void compareLines(const std::vector<std::string>& got, const char* name) {
    if (writeInstead(name, got)) return;
    const std::vector<std::string> want = readLines(name);
    EXPECT_EQ(got.size(), want.size()) << name;
    int shown = 0;
    for (size_t i = 0; i < std::min(got.size(), want.size()) && shown < 10; ++i) {
        if (got[i] == want[i]) continue;
        ADD_FAILURE() << name << " line " << i + 1 << "\n  got:  " << got[i] << "\n  want: " << want[i];
        ++shown;
    }
}

class HotPathsTest : public PrinterTest {};

// Every text at every width, at the corner (30, 40) of a rectangle 700
// pixels high, so that long texts overflow and go on in further passes; the
// texts of every other case on a printer with the euro mark of its own.
TEST_F(HotPathsTest, WrappingBreaksWhereItDid) {
    onFreshThread([] {
        setLibrarySetting(u"UseKEFEuroFont", "True");
        kefPrinter euro;
        setLibrarySetting(u"UseKEFEuroFont", "False");
        kefPrinter plain;
        Recorder rec(1100, 4000, 300);
        // Every tenth text also on a context whose logical units are two
        // thirds of a pixel.
        Recorder scaled(1100, 4000, 300);
        gdi::SetMapMode(scaled.dc, gdi::MM_ANISOTROPIC);
        gdi::SetWindowExtEx(scaled.dc, 3, 3, nullptr);
        gdi::SetViewportExtEx(scaled.dc, 2, 2, nullptr);
        const std::vector<WrapCase> corpus = wrapCorpus();
        std::vector<std::string> lines;
        for (size_t t = 0; t < corpus.size(); ++t) {
            const WrapCase& c = corpus[t];
            kefPrinter& printer = t % 2 ? euro : plain;
            Recorder& target = t % 10 == 9 ? scaled : rec;
            const std::string source = platform::toUtf8(c.text);
            for (size_t w = 0; w < std::size(Widths); ++w) {
                target.clear();
                Text text = c.text;
                Long handle = target.handle();
                printer.ppX = printer.ppY = -1;
                const Long result = printer.SimpleTextPrint(text, 30, 40, 30 + Widths[w], 740, c.center, true, c.font,
                                                            c.size, c.insert, &handle, false, c.bold, false);
                std::ostringstream line;
                line << t << ' ' << w << ' ' << result << ' ' << printer.ppX << ' ' << printer.ppY << ' '
                     << escaped(platform::toUtf8(text)) << " |"
                     << encodeWrap(gdi::GetRecordedCalls(target.dc), source);
                lines.push_back(line.str());
            }
        }
        compareLines(lines, "wrap_breaks.txt.gz");
    });
}

// The renderer benchmark's page: 499 text cells in a grid and a row
// of two cells repeated 100 times, on a recording context of an A4 page at
// 300 dpi; every drawing call but the selection of objects (whose handles
// differ from run to run).
TEST_F(HotPathsTest, PageRecordsTheSameDrawingCalls) {
    onFreshThread([] {
        kefPrinter p;
        Text page = p.CellText(u"Page \u00A7pagenumber\u00A7");
        for (Long i = 0; i < 499; ++i) {
            const Long x = (i % 20) * 100, y = (i / 20) * 30;
            p.CellAdd(page, p.CellText(u"Cell " + platform::CStr(i) + u" & more"), x, y, x + 100, y + 30);
        }
        Text row = p.CellText(u"Row \u00A7rownumber\u00A7");
        p.CellAdd(row, p.CellText(u"Price"), 0, 0, 500, 10);
        p.CellAdd(row, p.CellText(u"Name"), 500, 0, 2000, 10);
        p.CellAdd(page, row, 0, 800, 2000, 810, u"n=100 dy=10 r");
        Recorder rec;
        Long handle = rec.handle();
        // Twice, so that nothing kept from the first walk changes the second.
        std::vector<std::string> lines;
        for (int pass = 0; pass < 2; ++pass) {
            rec.clear();
            p.PrintCell(page, 0, 0, 2100, 2970, &handle, false, true);
            std::vector<std::string> calls;
            for (const std::string& call : gdi::GetRecordedCalls(rec.dc))
                if (call.rfind("SelectObject(", 0) != 0) calls.push_back(escaped(call));
            if (pass == 0) {
                lines = calls;
            } else {
                EXPECT_EQ(calls, lines) << "the second walk of the page";
            }
        }
        compareLines(lines, "page_calls.txt.gz");
    });
}

}  // namespace
