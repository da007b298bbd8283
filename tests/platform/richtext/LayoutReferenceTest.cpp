// Layouts of a corpus of rich texts at several widths (lines, carets, hit
// tests), the calls that drawing them records at several resolutions, zooms
// and page cuts, and the pixels they give, against the reference kept in
// the fixtures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/richtext/Layout.h"
#include "platform/richtext/Rtf.h"
#include "tests/support/Reference.h"

namespace platform::richtext::test {

using namespace gdi;

namespace {

// The outermost group is left open, so whatever is appended must end with the closing brace.
// Colours count from 1, as the table's first entry is empty.
const char* kHeader =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\fprq2 Arial;}{\f1\froman\fcharset0\fprq2 Times New Roman;})"
    R"({\f2\fmodern\fcharset0 Courier New;}{\f3\fnil Veltmark;}{\f4\fnil Unheard Of Face;}})"
    R"({\colortbl ;\red0\green0\blue0;\red200\green0\blue0;\red0\green120\blue40;})";

// The words go into the RTF as they stand, so an accented letter has to be an escape. Their order
// and number decide what wordy() picks, and with it the reference.
const char* kWords[] = {"Preis", "Angebot", "frische", "Ware", "aus", "der", "Region", "je", "Kilogramm",
                        "Sonderposten", "solange", "Vorrat", "reicht", "Qualit\\'e4t", "Klasse", "Herkunft"};

// Paragraphs of words with runs of other formats now and then.
std::string wordy(int paragraphs, int words, unsigned seed) {
    std::string s = kHeader;
    s += R"(\pard\ql\f0\fs20\cf1 )";
    for (int p = 0; p < paragraphs; ++p) {
        // Alignment goes round by paragraph: left, centred, right, left again. The first gets its
        // own from the line before the loop.
        if (p) s += (p % 3 == 1) ? R"(\par\pard\qc )" : (p % 3 == 2) ? R"(\par\pard\qr )" : R"(\par\pard\ql )";
        for (int w = 0; w < words; ++w) {
            // Unsigned arithmetic wraps, so a seed gives the same words on each run, as the
            // reference needs. Seed 7 becomes 3429651764; shifted by 16 and taken modulo 16 that
            // is 12, "reicht", and shifted by 8 modulo 17 it is 6, so the word stays plain.
            seed = seed * 1103515245u + 12345u;
            const std::string word = kWords[(seed >> 16) % std::size(kWords)];
            if (w) s += ' ';
            // Five of the 17 outcomes format the word, and each then undoes just what it set, so
            // the next word starts plain. The blank that ends a control word is not text; the one
            // between words is added above.
            switch ((seed >> 8) % 17) {
            case 0: s += R"(\b )" + word + R"(\b0 )"; break;
            case 1: s += R"(\i\f1\cf2 )" + word + R"(\i0\f0\cf1 )"; break;
            case 2: s += R"(\fs32 )" + word + R"(\fs20 )"; break;
            case 3: s += R"(\ul\f2 )" + word + R"(\ulnone\f0 )"; break;
            case 4: s += R"(\strike\cf3 )" + word + R"(\strike0\cf1 )"; break;
            default: s += word;
            }
        }
    }
    return s + "}";
}

struct Sample {
    std::string name;
    std::string rtf;
};

std::vector<Sample> corpus() {
    // Names and order go into the output, so a change here changes the reference. In the last
    // sample the literals are split after \x01 and \x1f because b and c are hex digits and would
    // be read as part of the escape.
    return {
        {"wordy", wordy(9, 45, 7)},
        {"label", wordy(3, 8, 11)},
        {"alignments and trailing blanks",
         std::string(kHeader) +
             R"(\pard\qr\f0\fs24 rechts   \par\pard\qc Mitte  mit  Luft   \par\pard\ql links \par\pard\qr\fs16 ein langer rechtsb\'fcndiger Absatz, der umbricht und umbricht und umbricht   })"},
        {"tabs", std::string(kHeader) + R"(\pard\f0\fs20 a\tab bb\tab ccc\tab dddd\tab\tab e\par\tab Einzug\tab und\tab mehr})"},
        {"soft hyphens and long words",
         std::string(kHeader) +
             R"(\pard\f0\fs22 Donau\-dampf\-schiff\-fahrts\-gesell\-schaft und Rindfleischetikettierungs\'fcberwachungsaufgaben\'fcbertragungsgesetz am St\'fcck\par Kurz\-wort})"},
        {"sizes", std::string(kHeader) + R"(\pard\f0\fs12 klein \fs48 GROSS \fs8 winzig \fs96 Riese\fs20  normal\par\fs144 X})"},
        {"faces", std::string(kHeader) +
                      R"(\pard\f1\fs24 Times \f2 Courier \f3 Preis 5 e je St\'fcck \f4 fremde Schrift \f0 Arial\par\f3\fs30 e e e})"},
        {"empty paragraphs", std::string(kHeader) + R"(\pard\f0\fs20\par\par\fs40\par Text\par\fs10\par})"},
        {"beyond the code page",
         std::string(kHeader) +
             R"(\pard\f0\fs24 Gr\u252?n \u8364? \u955?\u972?\u947?\u959?\u962? \u1513?\u1500?\u1493?\u1501? \u55357?\u56832? Ende\par\u1488?\u1489? abc \u1490?})"},
        {"control characters", std::string(kHeader) + "\\pard\\f0\\fs20 a\x01" "b\x1f" "c\\line d})"},
    };
}

std::string lines(const Layout& l) {
    std::ostringstream out;
    out << "height " << l.height() << " lines " << l.lineCount() << "\n";
    for (int i = 0; i < l.lineCount(); ++i) {
        const LineInfo li = l.line(i);
        out << "  line " << i << ": " << li.start << "-" << li.end << " top " << li.top << " height " << li.height
            << " baseline " << li.baseline << " left " << li.left << " width " << li.width << "\n";
    }
    return out.str();
}

std::string carets(const Layout& l, Long length) {
    std::ostringstream out;
    out << "  carets";
    // Goes one past the length, so the caret for a position beyond the end is recorded as well.
    for (Long pos = 0; pos <= length + 1; ++pos) {
        const CaretBox c = l.caretBox(pos);
        out << " " << c.x << "/" << c.top << "/" << c.bottom << "/" << l.lineOf(pos);
    }
    out << "\n";
    return out.str();
}

std::string hits(const Layout& l, int width) {
    std::ostringstream out;
    out << "  hits";
    // Probes past the right edge, and a width of 0 gives no edge to go by. Width 1500 is probed at
    // 12 places, from -200 to 1703.
    const int right = width > 0 ? width + 300 : 9000;
    for (int y = -100; y < l.height() + 200; y += 97)
        for (int x = -200; x < right; x += 173) out << " " << l.positionAt(x, y);
    out << "\n";
    return out.str();
}

std::string recorded(const Layout& l, const Document& d, int dpi, int zoom, int pageHeight) {
    std::ostringstream out;
    HDC dc = CreateRecordingDC(2000, 3000, dpi);
    DrawRequest r;
    r.x = 17;
    r.y = 23;
    r.zoom = zoom;
    r.height = pageHeight;
    int pages = 0;
    // Pages follow one another from the position draw() returns, until that lies past the end; 40
    // pages is the upper limit.
    while (r.from <= d.length() && pages < 40) {
        const Long next = l.draw(dc, r);
        out << "  page from " << r.from << " next " << next << "\n";
        for (const std::string& call : GetRecordedCalls(dc)) out << "    " << call << "\n";
        // Without clearing, each page would list the calls of the pages before it again.
        ClearRecordedCalls(dc);
        // If no line fits the page height, the position does not move and later pages would be
        // just as empty.
        if (next <= r.from) break;
        r.from = next;
        ++pages;
    }
    DeleteDC(dc);
    // Handle values can differ between runs, while recordings are compared as text.
    return testsupport::numberedHandles(out.str());
}

std::string pixels(const Layout& l, int dpi, int zoom) {
    const int w = 900, h = 700;
    HDC ref = CreateRecordingDC(1, 1, dpi);
    HDC dc = CreateCompatibleDC(ref);
    DeleteDC(ref);
    HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    DrawRequest r;
    r.x = 5;
    r.y = 5;
    r.zoom = zoom;
    l.draw(dc, r);
    // The pixels are copied out before the bitmap is deleted.
    std::vector<uint32_t> p;
    GetBitmapBits32(bm, &p);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::ostringstream out;
    // Only a digest of the pixels is kept, so a single changed pixel shows as a difference, with
    // no tolerance as in the golden picture test.
    out << "  pixels " << dpi << " dpi " << zoom << "%: " << std::hex
        << testsupport::referenceDigest(p.data(), p.size() * sizeof(uint32_t)) << std::dec << "\n";
    return out.str();
}

}  // namespace

TEST(LayoutReference, TheCorpusKeepsItsLayoutsCallsAndPixels) {
    std::ostringstream out;
    for (const Sample& s : corpus()) {
        const Document d = readRtf(fromAnsi(s.rtf)).document;
        // Ten samples at four widths give 40 layouts. A fresh Layout for each width keeps one from
        // building on another.
        for (int width : {0, 1500, 4000, 9000}) {
            Layout l(width);
            l.update(d);
            out << "== " << s.name << " at " << width << ": ";
            out << lines(l);
            // Carets are listed for each position, so this is kept to the shorter documents.
            if (d.length() < 400) out << carets(l, d.length());
            out << hits(l, width);
            // Each sample is drawn at 4000, and at 1500 only when it is short.
            if (width == 4000 || (width == 1500 && d.length() < 400)) {
                // The greatest int as height means no page cut, so one call draws the whole
                // document.
                out << " drawn at 96 dpi\n" << recorded(l, d, 96, 100, 0x7FFFFFFF);
                out << " drawn at 300 dpi, 150%, pages of 1500 twips\n" << recorded(l, d, 300, 150, 1500);
                out << pixels(l, 150, 100) << pixels(l, 96, 250);
            }
        }
        // Relaid after an edit: only the edited paragraph is laid out again
        // and the result is that of a fresh layout.
        Document edited = d;
        edited.insertText(3, u"neu ", CharFormat{});
        Layout again(4000), fresh(4000);
        again.update(d);
        // The count of paragraphs laid out again goes into the reference too, so lost reuse shows
        // up even when the resulting lines are right.
        const int redone = again.update(edited);
        fresh.update(edited);
        out << "== " << s.name << " edited: redone " << redone << "\n";
        // The two layouts are compared with each other, so this holds whatever the reference file
        // contains.
        EXPECT_EQ(lines(again), lines(fresh)) << s.name;
        EXPECT_EQ(recorded(again, edited, 96, 100, 0x7FFFFFFF), recorded(fresh, edited, 96, 100, 0x7FFFFFFF)) << s.name;
    }
    // Everything is gathered first and compared once, at the end.
    testsupport::expectAsReference(out.str(), "fastpaths/richtext-layouts.txt");
}

}  // namespace platform::richtext::test
