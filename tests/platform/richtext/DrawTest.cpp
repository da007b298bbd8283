/*
 * Checks what drawing a Layout gives, either through the calls a recording context kept or through
 * pixels. Text goes into a Document, Layout::update() breaks it into lines, and draw() puts them
 * out from a DrawRequest and returns the position to go on from. Layouts measure in twips and
 * recorded calls in device pixels, so device() converts before the two are compared. The golden
 * picture test also needs the fixtures directory from the environment.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/richtext/Layout.h"
#include "platform/richtext/Rtf.h"
#include "tests/platform/richtext/Describe.h"

namespace platform::richtext::test {

using namespace gdi;

namespace {

// The text is UTF-8, but dx has one advance for each UTF-16 unit: "12,50 €" has 7 advances and 9
// bytes.
struct TextCall {
    int x = 0, y = 0;
    std::string text;
    std::vector<int> dx;
};

int parseInt(const std::string& s) {
    // Stays 0 when the string doesn't start with a number; parsing stops at the first character
    // that isn't part of it.
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The ExtTextOut calls a recording context saw, as
// ExtTextOut(x, y, 0x0, null, "text", [dx,dx,...]).
std::vector<TextCall> textCalls(HDC dc) {
    std::vector<TextCall> out;
    for (const std::string& s : GetRecordedCalls(dc)) {
        if (s.rfind("ExtTextOut(", 0) != 0) continue;
        size_t comma = s.find(", "), second = s.find(", ", comma + 2);
        // The search for the closing quote runs from the back, because the drawn text may itself
        // contain quotes; only the advances follow it.
        size_t quote = s.find("0x0, null, \"", second), end = s.rfind("\", [");
        if (comma == std::string::npos || second == std::string::npos || quote == std::string::npos || end == std::string::npos) {
            ADD_FAILURE() << "unexpected text call " << s;
            continue;
        }
        // 11 is the length of "ExtTextOut(" and 12 that of the piece from 0x0 to the opening
        // quote. From ExtTextOut(12, 30, 0x0, null, "ab", [7,7]) come x 12, y 30 and the text ab.
        TextCall c{parseInt(s.substr(11, comma - 11)), parseInt(s.substr(comma + 2, second - comma - 2)),
                   s.substr(quote + 12, end - quote - 12), {}};
        // Skips the four characters from the closing quote to the bracket and leaves off the final
        // "])", so 4 + 2 = 6 are taken from the length. An empty list gives no advances.
        std::string list = s.substr(end + 4, s.size() - end - 6);
        for (size_t at = 0; at < list.size();) {
            size_t next = list.find(',', at);
            if (next == std::string::npos) next = list.size();
            c.dx.push_back(parseInt(list.substr(at, next - at)));
            at = next + 1;
        }
        out.push_back(c);
    }
    return out;
}

// Ties the context to a scope, so it is deleted even when a failed ASSERT returns from the test
// early.
struct Recording {
    HDC dc;
    explicit Recording(int dpi, int w = 400, int h = 200) : dc(CreateRecordingDC(w, h, dpi)) {}
    ~Recording() { DeleteDC(dc); }
};

// Formatted runs on a wrapping first paragraph, then a centred one.
const char* kSample =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\fprq2 Arial;}{\f1\froman\fcharset0\fprq2 Times New Roman;}})"
    R"({\colortbl ;\red0\green0\blue0;\red200\green0\blue0;})"
    R"(\pard\ql\f0\fs20\cf1 Preis \b 12,50 \'80\b0  je \i\f1\cf2 Kilogramm und mehr\par\pard\qc\i0\f0\fs28{\ul Ange}{\strike bot}})";

// There are 1440 twips to an inch: 1500 twips are 100 pixels at 96 dpi.
int device(double twips, int dpi) { return int(std::lround(twips * dpi / 1440.0)); }

}  // namespace

TEST(Draw, OneExtTextOutPerRunWithTheLayoutsAdvances) {
    Document d = readRtf(T(kSample)).document;
    Layout l(1500);
    l.update(d);
    ASSERT_EQ(l.lineCount(), 4);
    Recording rec(96);
    // When everything was drawn, the position returned is one past the document's length, which is
    // how a caller knows there is no further page.
    EXPECT_EQ(l.draw(rec.dc, DrawRequest{}), d.length() + 1);
    std::vector<TextCall> calls = textCalls(rec.dc);
    std::vector<std::string> texts;
    for (auto& c : calls) texts.push_back(c.text);
    // A run that wraps needs a call for each line: "Kilogramm und " and "mehr" have the same
    // format but sit on different lines.
    EXPECT_EQ(texts, (std::vector<std::string>{"Preis ", "12,50 €", " je ", "Kilogramm und ", "mehr", "Ange", "bot"}));
    // Each character sits where the layout put it.
    Long pos = 0;
    for (auto& c : calls) {
        Text text = fromUtf8(c.text);
        ASSERT_EQ(c.dx.size(), text.size()) << c.text;
        // Searching on from the previous piece turns the drawn text back into a document position.
        pos = Long(d.text().find(text, size_t(pos)));
        int x = c.x;
        for (size_t i = 0; i <= text.size(); ++i) {
            CaretBox box = l.caretBox(pos + Long(i));
            // The position after the last character belongs to the next line where the text wraps;
            // its caret is then elsewhere, so the end is compared only when both carets have the
            // same top.
            if (i < text.size() || box.top == l.caretBox(pos).top) {
                // The advances are whole pixels and the layout's places are not, hence the
                // allowance of one pixel.
                EXPECT_NEAR(x, device(box.x, 96), 1) << c.text << " " << i;
            }
            if (i < text.size()) x += c.dx[i];
        }
        LineInfo line = l.line(l.lineOf(pos));
        EXPECT_EQ(c.y, device(line.baseline, 96)) << c.text;
    }
}

TEST(Draw, SameBreaksAndPlacesAt96And300Dpi) {
    Document d = readRtf(T(kSample)).document;
    Layout l(1500);
    l.update(d);
    Recording low(96), high(300);
    l.draw(low.dc, DrawRequest{});
    l.draw(high.dc, DrawRequest{});
    std::vector<TextCall> a = textCalls(low.dc), b = textCalls(high.dc);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text);
        // The places are scaled by 300 / 96 = 3.125, and the tolerance is one pixel of the coarser
        // device: x 10 at 96 dpi may be 31.25 give or take 3.125 at 300 dpi.
        EXPECT_NEAR(a[i].x * 300.0 / 96, b[i].x, 300.0 / 96);
        EXPECT_NEAR(a[i].y * 300.0 / 96, b[i].y, 300.0 / 96);
    }
}

TEST(Draw, FontsFollowTheRunsFormat) {
    CharFormat f;
    f.face = u"Times New Roman";
    f.size = 24;
    f.bold = f.italic = f.underline = f.strike = true;
    LOGFONT lf = logFontFor(f, 300);
    // Sizes are in half points: 24 is 12 points, and 12 * 300 / 72 = 50. The minus sign asks GDI
    // for the character height instead of the cell height.
    EXPECT_EQ(lf.lfHeight, -50);  // 12 points at 300 dpi
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfFaceName, u"Times New Roman");
    EXPECT_EQ(logFontFor(CharFormat{}, 96).lfHeight, -13);
    // Zoom is applied before rounding: 10 points at 96 dpi are 13.33 pixels, and 200 percent of
    // that is 26.67, so 27. Doubling the rounded 13 would give 26.
    EXPECT_EQ(logFontFor(CharFormat{}, 96, 200).lfHeight, -27);
    EXPECT_EQ(logFontFor(CharFormat{}, 96).lfWeight, FW_NORMAL);
}

TEST(Draw, OnlyWholeLinesInsideTheHeight) {
    Document d;
    d.insertText(0, u"one\rtwo\rthree\rfour", CharFormat{});
    Layout l(3000);
    l.update(d);
    // All four lines have the same format, so this height holds for each of them.
    int lineHeight = l.line(0).height;
    struct Case {
        const char* name;
        Long from;
        int height;
        std::vector<std::string> drawn;
        // Where the following page would start. "three" begins at 8, after two words of three
        // letters and their breaks; if no line fits, this equals from, so a paging loop must check
        // that it moves on.
        Long next;
    } cases[] = {
        {"two lines fit", 0, lineHeight * 2 + lineHeight / 2, {"one", "two"}, 8},
        {"from the third", 8, lineHeight * 2, {"three", "four"}, d.length() + 1},
        {"from inside a line", 10, 100000, {"three", "four"}, d.length() + 1},
        {"not even one", 0, lineHeight - 20, {}, 0},
    };
    for (const Case& c : cases) {
        Recording rec(96);
        DrawRequest r;
        // A start inside a line draws that line whole: position 10 is in the middle of "three".
        r.from = c.from;
        r.height = c.height;
        EXPECT_EQ(l.draw(rec.dc, r), c.next) << c.name;
        std::vector<std::string> drawn;
        for (auto& call : textCalls(rec.dc)) drawn.push_back(call.text);
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // The first line drawn sits at the top whatever line it is.
        if (!drawn.empty()) {
            EXPECT_EQ(textCalls(rec.dc)[0].y, device(l.line(0).baseline, 96)) << c.name;
        }
    }
}

TEST(Draw, MapsTheOriginAndRestoresTheContext) {
    Document d;
    d.insertText(0, u"x", CharFormat{});
    Layout l;
    l.update(d);
    Recording rec(300, 1000, 1000);
    // The units are tenths of a millimetre, so 254 is one inch, or 300 pixels here; the recorded
    // calls are still in pixels.
    SetMapMode(rec.dc, MM_LOMETRIC);
    SetViewportOrgEx(rec.dc, 0, 0, nullptr);
    HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    SelectObject(rec.dc, font);
    SetTextColor(rec.dc, RGB(1, 2, 3));
    SetBkMode(rec.dc, OPAQUE);
    // If draw() left this alignment in force, the text would be centred on its starting point and
    // x would not be 300.
    SetTextAlign(rec.dc, TA_CENTER);
    DrawRequest r;
    r.x = 254;   // one inch right
    r.y = -508;  // two inches down, y upwards
    l.draw(rec.dc, r);
    std::vector<TextCall> calls = textCalls(rec.dc);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 300);
    EXPECT_EQ(calls[0].y, 600 + device(l.line(0).baseline, 300));
    EXPECT_EQ(GetMapMode(rec.dc), MM_LOMETRIC);
    EXPECT_EQ(GetTextColor(rec.dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(rec.dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(rec.dc), TA_CENTER);
    EXPECT_EQ(GetCurrentObject(rec.dc, OBJ_FONT), font);
    // GDI objects must be selected out of a context before they are deleted, so a stock font takes
    // its place.
    SelectObject(rec.dc, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
}

namespace {

struct Bitmap {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    int w, h;
    Bitmap(int width, int height, int dpi) : w(width), h(height) {
        // The memory context takes its resolution from this recording context, which is needed
        // only for that moment.
        HDC ref = CreateRecordingDC(1, 1, dpi);
        dc = CreateCompatibleDC(ref);
        DeleteDC(ref);
        bm = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bm);
        // A bitmap created without bits has undefined contents, so it is painted white before
        // anything is drawn or compared.
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Bitmap() {
        // The bitmap has to leave the context before it can be deleted, so the original one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> p;
        GetBitmapBits32(bm, &p);
        return p;
    }
};

}  // namespace

TEST(Draw, SmallDocumentMatchesItsGoldenPicture) {
    Document d = readRtf(T(kSample)).document;
    Layout l(1500);
    l.update(d);
    // The layout's 1500 twips are 312.5 pixels at 300 dpi, which fits in 340 with the margin of
    // 10.
    Bitmap page(340, 240, 300);
    DrawRequest r;
    r.x = 10;
    r.y = 10;
    l.draw(page.dc, r);
    std::string golden = std::string(std::getenv("VLK_FIXTURES")) + "/richtext/sample-300dpi.png";
    // Any value, even an empty one, rewrites the picture and skips the comparison.
    if (std::getenv("VLK_REGENERATE")) {
        SaveBitmapAsPng(page.bm, fromUtf8(golden));
        GTEST_SKIP() << "wrote " << golden;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << golden;
    ASSERT_EQ(cairo_image_surface_get_width(png), page.w);
    ASSERT_EQ(cairo_image_surface_get_height(png), page.h);
    std::vector<uint32_t> ours = page.pixels();
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    // Antialiasing may differ by a few levels between library builds; any
    // misplaced glyph changes far more pixels than the tolerance allows.
    int off = 0, ink = 0;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            // Rows are found through the stride in bytes, as cairo may pad them. The mask drops
            // the top byte, which is not colour.
            uint32_t theirs = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
            uint32_t mine = ours[size_t(y * page.w + x)];
            int worst = 0;
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((theirs >> shift) & 0xFF) - int((mine >> shift) & 0xFF)));
            // A pixel counts as off when its worst channel differs by more than 48 of 255 levels.
            off += worst > 48;
            ink += mine != 0xFFFFFF;
        }
    cairo_surface_destroy(png);
    // Without this, two blank pages would match.
    EXPECT_GT(ink, 2000);
    // 340 * 240 / 500 allows 163 pixels.
    EXPECT_LE(off, page.w * page.h / 500) << off << " pixels differ";
}

TEST(Draw, SymbolFontEuroIsDrawnAsTheEuroSignInTheFallback) {
    CharFormat symbol;
    symbol.face = u"Veltmark";
    symbol.size = 40;
    CharFormat arial;
    arial.size = 40;
    Document withE, withEuro;
    withE.insertText(0, u"12 e", arial);
    // Position 3 is the e; only its face changes, so the size stays 40.
    withE.formatRange(3, 1, FormatChange{.face = u"Veltmark"});
    withEuro.insertText(0, u"12 €", arial);
    Layout a, b;
    a.update(withE);
    b.update(withEuro);
    Document plainE;
    plainE.insertText(0, u"12 e", arial);
    Layout c;
    c.update(plainE);
    Bitmap one(200, 60, 96), two(200, 60, 96), three(200, 60, 96);
    a.draw(one.dc, DrawRequest{});
    b.draw(two.dc, DrawRequest{});
    c.draw(three.dc, DrawRequest{});
    EXPECT_EQ(one.pixels(), two.pixels());
    // Rules out that the e was simply drawn as an e in another face.
    EXPECT_NE(one.pixels(), three.pixels());
    Recording rec(96);
    a.draw(rec.dc, DrawRequest{});
    std::vector<TextCall> calls = textCalls(rec.dc);
    // The change of face splits the line into "12 " and the sign, which is already the euro when
    // it reaches ExtTextOut.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, "€");
}


namespace {

struct Drawn {
    int height = 0;
    std::vector<TextCall> calls;
    std::vector<COLORREF> pixels;
};

// Document, Layout and context are new on each call, so only state kept outside them, such as that
// of the thread, can pass from one call to the next.
Drawn drawnAlone(const std::string& rtf, int width) {
    Document d = readRtf(T(rtf.c_str())).document;
    Layout l(width);
    l.update(d);
    Recording rec(96, 320, 120);
    l.draw(rec.dc, DrawRequest{});
    Drawn out{l.height(), textCalls(rec.dc), {}};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) out.pixels.push_back(GetPixel(rec.dc, x, y));
    return out;
}

}  // namespace

// Paragraphs shown alike are laid out once for the thread; each that differs
// from one laid out before in anything it shows (colour, line, weight, size,
// face, alignment, the mark's height, the width) draws as it would have
// fresh, in a thread that laid nothing out before.
TEST(Draw, ParagraphsLaidOutBeforeDrawAsLaidOutAfresh) {
    const std::string head =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}})"
        R"({\colortbl ;\red0\green0\blue0;\red200\green0\blue0;})";
    struct Case {
        const char* name;
        std::string body;
        int width = 4000;
    } cases[] = {
        {"as first laid out", R"(\pard\ql\f0\fs20\cf1 Preis 12,50 je Kilogramm\par\par})"},
        {"again", R"(\pard\ql\f0\fs20\cf1 Preis 12,50 je Kilogramm\par\par})"},
        {"colour", R"(\pard\ql\f0\fs20\cf2 Preis 12,50 je Kilogramm\par\par})"},
        {"underlined", R"(\pard\ql\f0\fs20\cf1\ul Preis 12,50 je Kilogramm\par\par})"},
        {"struck", R"(\pard\ql\f0\fs20\cf1\strike Preis 12,50 je Kilogramm\par\par})"},
        {"bold", R"(\pard\ql\f0\fs20\cf1\b Preis 12,50 je Kilogramm\par\par})"},
        {"size", R"(\pard\ql\f0\fs24\cf1 Preis 12,50 je Kilogramm\par\par})"},
        {"face", R"(\pard\ql\f1\fs20\cf1 Preis 12,50 je Kilogramm\par\par})"},
        {"centred", R"(\pard\qc\f0\fs20\cf1 Preis 12,50 je Kilogramm\par\par})"},
        {"a higher empty paragraph", R"(\pard\ql\f0\fs20\cf1 Preis 12,50 je Kilogramm\par\fs40\par})"},
        {"runs split alike", R"(\pard\ql\f0\fs20\cf1 Preis {12,50} je Kilogramm\par\par})"},
        {"narrower", R"(\pard\ql\f0\fs20\cf1 Preis 12,50 je Kilogramm\par\par})", 1200},
    };
    std::vector<Drawn> here;
    // The order matters: the cases run one after another on this thread, so later ones meet what
    // earlier ones left behind.
    for (const Case& c : cases) here.push_back(drawnAlone(head + c.body, c.width));
    std::vector<Drawn> fresh;
    for (const Case& c : cases) {
        // A new thread starts with empty thread-local state. Joining it at once keeps the results
        // in case order and the vector in use by one thread at a time.
        std::thread t([&] { fresh.push_back(drawnAlone(head + c.body, c.width)); });
        t.join();
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(here[i].height, fresh[i].height);
        ASSERT_EQ(here[i].calls.size(), fresh[i].calls.size());
        for (size_t k = 0; k < here[i].calls.size(); ++k) {
            EXPECT_EQ(here[i].calls[k].text, fresh[i].calls[k].text);
            EXPECT_EQ(here[i].calls[k].x, fresh[i].calls[k].x);
            EXPECT_EQ(here[i].calls[k].y, fresh[i].calls[k].y);
            EXPECT_EQ(here[i].calls[k].dx, fresh[i].calls[k].dx);
        }
        EXPECT_TRUE(here[i].pixels == fresh[i].pixels);
    }
    // The cases differ from the first where they say they do.
    EXPECT_FALSE(here[2].pixels == here[0].pixels);
    // These indices follow the order of the table: 2 is colour, 3 underlined, 9 the higher empty
    // paragraph and 11 the narrower width. A case put in before them shifts them.
    EXPECT_FALSE(here[3].pixels == here[0].pixels);
    EXPECT_GT(here[9].height, here[0].height);
    // 1200 twips are 80 pixels at 96 dpi, too narrow for the text, so it wraps and grows taller.
    EXPECT_GT(here[11].height, here[0].height);
}

}  // namespace platform::richtext::test
