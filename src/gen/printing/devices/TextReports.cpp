// Plain text on the printer object: measuring, a text written into a
// rectangle (one line or word-wrapped), and running report paragraphs with
// a header and footer on every page.
#include <algorithm>
#include <cstdint>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Format.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/PrinterModule.h"
#include "src/gen/printing/modules/PointFont.h"
#include "src/gen/values/ValueConversions.h"
#include "vlkGen/GenericEnums.h"

namespace vlkGen {

namespace gdi = platform::gdi;
using detail::AddChecked;
using detail::SubChecked;

namespace {

constexpr platform::TextView CenterMark = u"\u00A7center\u00A7";
constexpr platform::TextView LineMark = u"\u00A7line\u00A7";
constexpr char16_t Euro = u'\u20AC';
// The maker's symbol font, whose "e" is the euro sign.
constexpr platform::TextView EuroFace = u"Veltmark";

bool endsWith(const Text& s, TextView tail) {
    return s.size() >= tail.size() && TextView(s).substr(s.size() - tail.size()) == tail;
}

// Halves of sums dropping the remainder toward zero, as the classic integer
// division does.
Long half(int64_t sum) {
    const int64_t v = sum / 2;
    if (v < INT32_MIN || v > INT32_MAX) platform::raise(platform::err::Overflow);
    return static_cast<Long>(v);
}

Text twoDigits(int value) {
    Text t = platform::CStr(Long(value));
    return t.size() < 2 ? u"0" + t : t;
}

gdi::SIZE extent(Long dc, const Text& text) {
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32(gdi::dcFromHandle(dc), text, &size);
    return size;
}

// Selects a font for the lifetime of the scope and deletes it afterwards.
class SelectedFont {
public:
    SelectedFont(gdi::HDC dc, gdi::HFONT font) : dc_(dc), font_(font), old_(gdi::SelectObject(dc, font)) {}
    ~SelectedFont() {
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    gdi::HDC dc_;
    gdi::HFONT font_;
    gdi::HGDIOBJ old_;
};

}  // namespace

Long kefPrinter::GetTextWidth(const Text& pText, Long* pDC) {
    const Long dc = engine_->contextFor(pDC);
    return dc == 0 ? 0 : extent(dc, pText).cx;
}

Long kefPrinter::GetTextHeight(const Text& pText, Long* pDC, bool pCrLf) {
    const Long dc = engine_->contextFor(pDC);
    if (dc == 0) return 0;
    const gdi::SIZE size = extent(dc, pText);
    Long height = size.cy;
    if (pCrLf) {
        for (size_t i = 0; i + 1 < pText.size(); ++i) {
            if (pText[i] == u'\r' && pText[i + 1] == u'\n') height = AddChecked(height, size.cy);
        }
    }
    return height;
}

Long kefPrinter::SimpleTextPrint(Text& pText, Long x1, Long y1, Long x2, Long y2, bool pCenter, bool pWordWrap,
                                 const Text& pFontName, Long pFontSize, Long pInsert, Long* pDC, bool pExternal,
                                 bool pBold, bool pUpdateCoordinates) {
    Long dcValue = engine_->contextFor(pDC);
    if (dcValue == 0) return bkPrinterNoDC;
    const gdi::HDC dc = gdi::dcFromHandle(dcValue);
    if (pInsert < 0) pInsert = stdIntend;
    if (pExternal) {
        y1 = detail::NegChecked(y1);
        y2 = detail::NegChecked(y2);
        engine_->logicalToDevice(dc, x1, y1);
        engine_->logicalToDevice(dc, x2, y2);
    }
    ppX = x1;
    ppY = y1;
    const Text face = pFontName.empty() ? StdFontName : pFontName;
    const Long size = pFontSize < 1 ? platform::CLng(CorrectDBL(StdFontSize)) : pFontSize;
    Long lastTop = ppY;
    bool euroOwed = false;
    {
        SelectedFont font(dc,
                          detail::CreatePointFont(dc, size, face, pBold, false, false, printers().printerScaleFactor));
        auto width = [&](const Text& t) { return GetTextWidth(t, &dcValue); };
        auto height = [&](const Text& t) { return GetTextHeight(t, &dcValue, false); };
        if (pCenter && !pWordWrap) ppX = half(int64_t(x1) + x2 - width(pText));
        if (engine_->useEuroFont && !pText.empty() && pText.back() == Euro) {
            pText.pop_back();
            euroOwed = true;
        }
        if (!pWordWrap) {
            gdi::TextOut(dc, ppX, ppY, pText);
            lastTop = ppY;
            if (pUpdateCoordinates) ppY = AddChecked(ppY, height(pText));
            ppX = AddChecked(ppX, width(pText));
        } else {
            // Centred, every line is broken to the whole width of the cell
            // and centred on its own width; left-aligned, the lines after the
            // first start at the indent. from is where the line being
            // collected starts.
            const Long indented = AddChecked(x1, pInsert);
            const Long lineStart = pCenter ? x1 : indented;
            Long from = pCenter ? x1 : ppX;
            // The last line of the text stands with the euro mark owed to it;
            // a line ended by wrapping stands without the blanks it was
            // broken at. So a text that fits on one line is centred as a
            // whole, as without wrapping.
            const auto startOf = [&](const Text& line, bool lastOfText) {
                if (!pCenter) return from;
                if (lastOfText) return half(int64_t(x1) + x2 - width(euroOwed ? line + Euro : line));
                size_t kept = line.size();
                while (kept > 0 && line[kept - 1] == u' ') --kept;
                return half(int64_t(x1) + x2 - width(line.substr(0, kept)));
            };
            // Every character asks whether the word and the pending line
            // with a "_" reserved after them reach the width; the growing
            // texts answer from the characters' advances and measure only
            // when the answer is close. pending is always line + word.
            const Long lineHeight = height(Text());
            Text word, line;
            gdi::GrowingText wordWidth(dc), pending(dc);
            const auto clearWord = [&] {
                line += word;
                word.clear();
                wordWidth.clear();
            };
            size_t next = 0;  // pText is consumed from the front
            for (;;) {
                const Long available = SubChecked(x2, from);
                for (;;) {
                    if (next < pText.size()) {
                        const char16_t c = pText[next++];
                        word.push_back(c);
                        wordWidth.push(c);
                        pending.push(c);
                    }
                    bool ended = false;
                    if (endsWith(word, u" ") || wordWidth.reaches(u"_", SubChecked(x2, from))) clearWord();
                    if (endsWith(word, u"\r\n")) {
                        word.resize(word.size() - 2);
                        pending.dropBack(2);
                        clearWord();
                        ended = true;
                    }
                    if (ended || pending.reaches(u"_", available)) {
                        // A line that would reach below the rectangle is
                        // written with the word being collected; the rest
                        // goes on below in a further pass.
                        if (ppY > SubChecked(y2, lineHeight)) break;
                        gdi::TextOut(dc, startOf(line, false), ppY, line);
                        ppY = AddChecked(ppY, lineHeight);
                        line.clear();
                        pending.assign(wordWidth);
                        from = lineStart;
                    }
                    if (next >= pText.size()) break;
                }
                const Text last = line + word;
                gdi::TextOut(dc, startOf(last, next >= pText.size()), ppY, last);
                lastTop = ppY;
                ppY = AddChecked(ppY, lineHeight);
                from = lineStart;
                // The further pass starts afresh: the word just written is
                // not carried into it again.
                line.clear();
                word.clear();
                wordWidth.clear();
                pending.clear();
                if (next >= pText.size()) break;
            }
            ppX = indented;
            pText.clear();
        }
    }
    if (euroOwed) {
        // Without the symbol face the sign is drawn as itself in the text's
        // own font, where the symbol's "e" would stand.
        const bool symbolFace = gdi::FaceInstalled(Text(EuroFace));
        const Text mark = symbolFace ? Text(u"e") : Text(1, Euro);
        SelectedFont font(
            dc, detail::CreatePointFont(dc, size, symbolFace ? Text(EuroFace) : face, symbolFace ? false : pBold, false,
                                        false, printers().printerScaleFactor));
        const Long h = GetTextHeight(mark, &dcValue, false);
        gdi::TextOut(dc, ppX, half(int64_t(lastTop) + ppY - h), mark);
    }
    return 0;
}

void kefPrinter::InsertFields(Text& a, const Text& title) {
    const platform::Date now = platform::Now();
    const Text date = twoDigits(platform::Day(now)) + u"." + twoDigits(platform::Month(now)) + u"." +
                      platform::CStr(Long(platform::Year(now)));
    const Text time = twoDigits(platform::Hour(now)) + u":" + twoDigits(platform::Minute(now)) + u"." +
                      twoDigits(platform::Second(now));
    const struct {
        TextView field;
        Text value;
    } fields[] = {
        {u"\u00A7datetime\u00A7", platform::FormatDateTime(platform::Variant(now), platform::vbGeneralDate)},
        {u"\u00A7date\u00A7", date},
        {u"\u00A7time\u00A7", time},
        {u"\u00A7page\u00A7", platform::CStr(DocPageNumber)},
        {u"\u00A7title\u00A7", title},
    };
    for (const auto& f : fields) a = platform::Replace(a, f.field, f.value, 1, -1, platform::vbTextCompare);
}

Long kefPrinter::PrintTextLine(Text& pText, bool pCenter, bool pWordWrap, const Text& pFontName, Long pFontSize,
                               Long pIntend, Long pMargin, bool pShiftUp, Long* pDC, bool pInternal) {
    Long dcValue = engine_->contextFor(pDC);
    if (dcValue == 0) return bkPrinterNoDC;
    const gdi::HDC dc = gdi::dcFromHandle(dcValue);
    bool center = pCenter;
    if (platform::InStr(pText, CenterMark) > 0) {
        pText = platform::Replace(pText, CenterMark, u"");
        center = true;
    }
    Long margin = pMargin < 0 ? stdMargin : pMargin;
    // Header and footer lines are indented like the paragraph, converted
    // once from tenths of a millimetre by the nested calls.
    const Long headerIndent = pIntend < 0 ? stdIntend : pIntend;
    Long indent = headerIndent;
    Long ignored = 0;
    engine_->logicalToDevice(dc, margin, ignored);
    ignored = 0;
    engine_->logicalToDevice(dc, indent, ignored);
    ppX = margin;

    const Text face = pFontName.empty() ? StdFontName : pFontName;
    const Long size = pFontSize < 1 ? platform::CLng(CorrectDBL(StdFontSize)) : pFontSize;
    SelectedFont font(dc, detail::CreatePointFont(dc, size, face, false, false, false, printers().printerScaleFactor));
    // Line heights are those of the object's own context; a caller that
    // hands a context of its own without one has them measured there.
    Long heightDc = myHDC != 0 ? myHDC : dcValue;
    auto width = [&](const Text& t) { return GetTextWidth(t, &dcValue); };
    auto lineHeight = [&](const Text& t) { return GetTextHeight(t, &heightDc, false); };
    const Long pageWidth = gdi::GetDeviceCaps(dc, gdi::HORZRES);
    const Long pageHeight = gdi::GetDeviceCaps(dc, gdi::VERTRES);

    if (pShiftUp) ppY = margin;
    if (!pInternal && ppY == 0) {
        // The paragraph goes on below the header.
        ppY = PrintHeaderAndFooter(center, pWordWrap, face, size, headerIndent, margin, dcValue);
    }

    bool ruleOwed = false;
    auto rule = [&] { gdi::Rectangle(dc, margin, SubChecked(ppY, 1), SubChecked(pageWidth, margin), ppY); };
    if (const Long at = platform::InStr(pText, LineMark); at > 0) {
        pText = platform::Replace(pText, LineMark, u"");
        if (at == 1) {
            rule();
        } else {
            ruleOwed = true;
        }
    }
    const Long lineStart = AddChecked(margin, indent);

    if (!pWordWrap) {
        if (center) ppX = half(int64_t(pageWidth) - width(pText));
        gdi::TextOut(dc, ppX, ppY, pText);
        ppY = AddChecked(ppY, GetTextHeight(pText, &dcValue, true));
        ppX = lineStart;
        if (ruleOwed) rule();
        return 0;
    }

    const Long available = SubChecked(SubChecked(pageWidth, margin), ppX);
    const Long lowerLimit =
        SubChecked(SubChecked(pageHeight, AddChecked(margin, margin)), GetTextHeight(Footer, &heightDc, true));
    auto writeLine = [&](const Text& t) {
        if (center) ppX = half(int64_t(pageWidth) - width(t));
        gdi::TextOut(dc, ppX, ppY, t);
        ppY = AddChecked(ppY, lineHeight(t));
        ppX = lineStart;
    };
    Text word, line;
    size_t next = 0;
    for (;;) {
        if (next < pText.size()) word.push_back(pText[next++]);
        bool ended = false;
        if (endsWith(word, u"\r\n")) {
            word.resize(word.size() - 2);
            line += word;
            word.clear();
            ended = true;
        }
        if (width(line + word + u"_") >= available) {
            line += word;
            word.clear();
            ended = true;
        }
        if (endsWith(word, u" ")) {
            line += word;
            word.clear();
        }
        if (!pInternal) BreakPageIfNeeded(line + word, center, pWordWrap, face, size, headerIndent, margin, lowerLimit, dcValue);
        if (ended) {
            writeLine(line);
            line.clear();
        }
        if (next >= pText.size()) break;
    }
    pText.clear();
    if (!pInternal) BreakPageIfNeeded(line + word, center, pWordWrap, face, size, headerIndent, margin, lowerLimit, dcValue);
    writeLine(line + word);
    if (ruleOwed) rule();
    return 0;
}

void kefPrinter::BreakPageIfNeeded(const Text& text, bool center, bool wordWrap, const Text& fontName,
                                   Long fontSize, Long headerIndent, Long margin, Long lowerLimit, Long dc) {
    Long heightDc = myHDC != 0 ? myHDC : dc;
    const Long h = GetTextHeight(text, &heightDc, true);
    if (int64_t(ppY) + h <= int64_t(margin) + lowerLimit) return;
    const Long x = margin > 0 ? ppX : 0;
    if (engine_->printerHandle != nullptr) PageBreak();
    if (margin > 0) PrintHeaderAndFooter(center, wordWrap, fontName, fontSize, headerIndent, margin, dc);
    ppX = x;
    ppY = AddChecked(GetTextHeight(Header, &heightDc, true), margin);
}

Long kefPrinter::PrintHeaderAndFooter(bool center, bool wordWrap, const Text& fontName, Long fontSize,
                                      Long headerIndent, Long margin, Long dc) {
    Long heightDc = myHDC != 0 ? myHDC : dc;
    Text header = Header, footer = Footer;
    InsertFields(header, DocTitle);
    InsertFields(footer, DocTitle);
    PrintTextLine(header, center, wordWrap, fontName, fontSize, headerIndent, -1, true, &dc, true);
    const Long belowHeader = ppY;
    ppY = SubChecked(SubChecked(gdi::GetDeviceCaps(gdi::dcFromHandle(dc), gdi::VERTRES), margin),
                     GetTextHeight(footer, &heightDc, true));
    PrintTextLine(footer, center, wordWrap, fontName, fontSize, headerIndent, -1, false, &dc, true);
    return belowHeader;
}

}  // namespace vlkGen
