// The text control's object: selection, text, RTF and formats over one
// document, and the members late-bound callers reach by name.
#include "platform/richtext/TextControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/errors/Error.h"
#include "platform/base/values/ByteArrays.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleNumbers.h"
#include "platform/richtext/Rtf.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Input.h"
#include "platform/win/painting/Paint.h"
#include "platform/win/windows/Window.h"

using platform::ByteArrayVariant;

namespace platform::richtext {

namespace {

constexpr Long kInvalidPropertyValue = 380;
constexpr Integer kDamagedRtf = 321;  // Invalid file format
constexpr Long kDamagedRtfScode = Long(0x800A0141u);
constexpr char16_t kSource[] = u"TextControl";
constexpr char16_t kDamagedRtfText[] = u"The rich text is damaged; only its readable part was loaded.";

[[noreturn]] void invalidValue() { raise(kInvalidPropertyValue, kSource); }

bool damaged(const ReadResult& r) {
    return std::any_of(r.findings.begin(), r.findings.end(), [](const ReadResult::Note& n) {
        return n.finding != Finding::NotRtf && n.finding != Finding::NumberClamped;
    });
}

gdi::COLORREF translated(Long color) {
    gdi::COLORREF c = 0;
    if (gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(color), nullptr, &c) != gdi::S_OK) invalidValue();
    return c;
}

// LoadBytes takes a text too, as its ANSI bytes.
Bytes bytesOf(const Variant& v) { return v.isArray() ? BytesOfVariant(v) : toAnsiBytes(v.toText()); }

std::optional<Long> optionalLong(const Variant& v) {
    if (v.isMissing()) return std::nullopt;
    return v.toLong();
}

}  // namespace

TextControl::TextControl(const Token&) {}
TextControl::~TextControl() = default;

Text TextControl::typeName() const { return kSource; }

// ---------------------------------------------------------------- selection

Long TextControl::clampPos(Long pos) const { return std::clamp(pos, Long(0), doc_.length()); }
Long TextControl::selStart() const { return std::min(anchor_, caret_); }
Long TextControl::selEnd() const { return std::max(anchor_, caret_); }
Long TextControl::selLength() const { return selEnd() - selStart(); }

void TextControl::select(Long anchor, Long caret) {
    anchor_ = clampPos(anchor);
    caret_ = clampPos(caret);
    pending_.reset();
    desiredX_ = -1;
    changed();
}

void TextControl::setSelStart(Long start) {
    if (start < 0) invalidValue();
    select(start, start);
}

void TextControl::setSelLength(Long length) {
    if (length < -1) invalidValue();
    Long start = selStart();
    select(start, length == -1 ? doc_.length() : Long(std::min<int64_t>(int64_t(start) + length, INT32_MAX)));
}

Text TextControl::text() const { return doc_.text(u"\n"); }

Text TextControl::selText() const { return text().substr(size_t(selStart()), size_t(selLength())); }

void TextControl::setText(TextView text) {
    replaceAll(text, characterFormat(0));
    select(0, 0);
}

void TextControl::setSelText(TextView text) {
    replaceSelection(text);
    changed();
}

// ---------------------------------------------------------------- editing

CharFormat TextControl::characterFormat(Long pos) const {
    Long start = 0;
    for (const Paragraph& p : doc_.paragraphs()) {
        Long length = p.length();
        if (pos < start + length) {
            Long offset = pos - start;
            for (const Run& r : p.runs) {
                if (offset < Long(r.text.size())) return r.format;
                offset -= Long(r.text.size());
            }
        }
        if (pos <= start + length) return p.mark;
        start += length + 1;
    }
    return doc_.paragraphs().back().mark;
}

CharFormat TextControl::insertionFormat() const { return pending_ ? *pending_ : doc_.formatAt(caret_); }

CharFormat TextControl::formatAtSelection() const {
    return selLength() > 0 ? characterFormat(selStart()) : insertionFormat();
}

// The document starts again from one paragraph that keeps the first one's
// alignment and words, so marks and runs all take the one format.
void TextControl::replaceAll(TextView text, const CharFormat& format) {
    const Paragraph& first = doc_.paragraphs().front();
    Paragraph p;
    p.alignment = first.alignment;
    p.kept = first.kept;
    p.mark = format;
    Document fresh(std::vector<Paragraph>{std::move(p)});
    fresh.setFonts(doc_.fonts());
    fresh.setColors(doc_.colors());
    fresh.insertText(0, text, format);
    doc_ = std::move(fresh);
}

void TextControl::replaceSelection(TextView text) {
    const Long start = selStart(), end = selEnd();
    const CharFormat format = start < end ? characterFormat(start) : insertionFormat();
    Long caret;
    if (start == 0 && end == doc_.length() && end > 0) {
        replaceAll(text, format);
        caret = doc_.length();
    } else {
        doc_.deleteRange(start, end - start);
        const Long before = doc_.length();
        doc_.insertText(start, text, format);
        caret = start + doc_.length() - before;
    }
    anchor_ = caret_ = caret;
    pending_.reset();
    desiredX_ = -1;
}

void TextControl::loadDocument(TextView rtf, bool wholeDocument) {
    ReadResult read = readRtf(rtf);
    if (read.has(Finding::NotRtf)) {
        if (wholeDocument) {
            replaceAll(rtf, characterFormat(0));
            select(0, 0);
        } else {
            replaceSelection(rtf);
            changed();
        }
        return;
    }
    const Long start = wholeDocument ? 0 : selStart();
    const Long end = wholeDocument ? doc_.length() : selEnd();
    const Long pasted = read.document.length();
    const CharFormat lastMark = read.document.paragraphs().back().mark;
    if (start == 0 && end == doc_.length()) doc_ = std::move(read.document);
    else doc_.replaceRange(start, end - start, read.document);
    select(wholeDocument ? 0 : start + pasted, wholeDocument ? 0 : start + pasted);
    // Pasting an empty paragraph brings its format, as a cleared cell keeps its own.
    if (!wholeDocument && pasted == 0) pending_ = lastMark;
    if (damaged(read)) reportDamage();
}

void TextControl::reportDamage() {
    auto self = shared_from_this();
    Integer number = kDamagedRtf;
    Text description = kDamagedRtfText;
    Long scode = kDamagedRtfScode;
    Text source = kSource;
    Text helpFile;
    Long helpContext = 0;
    bool cancelDisplay = false;
    events_.raise(&TextControlEvents::Error, number, description, scode, source, helpFile, helpContext,
                  cancelDisplay);
    if (!cancelDisplay) win::MessageBox(hwnd_, description, source, win::MB_OK | win::MB_ICONEXCLAMATION);
}

Text TextControl::rtfSelText() const {
    if (selLength() > 0) return writeRtf(doc_.copyRange(selStart(), selLength()));
    Paragraph p;
    p.alignment = doc_.alignmentAt(caret_);
    p.mark = insertionFormat();
    Document empty(std::vector<Paragraph>{std::move(p)});
    empty.setFonts(doc_.fonts());
    empty.setColors(doc_.colors());
    return writeRtf(empty);
}

void TextControl::setRtfSelText(TextView rtf) { loadDocument(rtf, false); }

Bytes TextControl::saveBytes(Long format) const {
    if (format != kRtfFormat) raise(err::InvalidProcedureCall, kSource);
    return toAnsiBytes(writeRtf(doc_));
}

void TextControl::loadBytes(const Bytes& data, Long format) {
    if (format != kRtfFormat) raise(err::InvalidProcedureCall, kSource);
    loadDocument(fromAnsiBytes(data), true);
}

// ---------------------------------------------------------------- formats

void TextControl::applyFormat(const FormatChange& change) {
    if (selLength() > 0) {
        doc_.formatRange(selStart(), selLength(), change);
    } else {
        CharFormat f = insertionFormat();
        change.applyTo(f);
        // An empty paragraph shows its mark, so the mark takes the format too.
        Text all = text();
        bool emptyParagraph = (caret_ == 0 || all[size_t(caret_ - 1)] == u'\n') &&
                              (caret_ == Long(all.size()) || all[size_t(caret_)] == u'\n');
        if (emptyParagraph) doc_.formatMark(caret_, change);
        pending_ = f;
    }
    changed();
}

Text TextControl::selFontName() const { return formatAtSelection().face; }
Double TextControl::selFontSize() const { return formatAtSelection().size / 2.0; }
bool TextControl::selBold() const { return formatAtSelection().bold; }
bool TextControl::selItalic() const { return formatAtSelection().italic; }
bool TextControl::selUnderline() const { return formatAtSelection().underline; }
bool TextControl::selStrikethru() const { return formatAtSelection().strike; }
Long TextControl::selColor() const { return Long(formatAtSelection().color); }

void TextControl::setSelFontName(TextView face) {
    if (face.empty()) invalidValue();
    applyFormat(FormatChange{.face = Text(face)});
}

void TextControl::setSelFontSize(Double points) {
    if (!(points >= 0.5 && points <= kMaxFontSize / 2.0)) invalidValue();
    applyFormat(FormatChange{.size = int(std::lround(points * 2))});
}

void TextControl::setSelBold(bool on) { applyFormat(FormatChange{.bold = on}); }
void TextControl::setSelItalic(bool on) { applyFormat(FormatChange{.italic = on}); }
void TextControl::setSelUnderline(bool on) { applyFormat(FormatChange{.underline = on}); }
void TextControl::setSelStrikethru(bool on) { applyFormat(FormatChange{.strike = on}); }
void TextControl::setSelColor(Long color) { applyFormat(FormatChange{.color = translated(color)}); }

Long TextControl::alignment() const {
    switch (doc_.alignmentAt(selStart())) {
        case Alignment::Right: return kAlignRight;
        case Alignment::Center: return kAlignCenter;
        default: return kAlignLeft;
    }
}

void TextControl::setAlignment(Long alignment) {
    Alignment a;
    switch (alignment) {
        case kAlignLeft: a = Alignment::Left; break;
        case kAlignRight: a = Alignment::Right; break;
        case kAlignCenter: a = Alignment::Center; break;
        default: invalidValue();
    }
    doc_.alignRange(selStart(), selLength(), a);
    changed();
}

void TextControl::setBackColor(Long color) {
    translated(color);
    backColor_ = color;
    changed();
}

void TextControl::setEditMode(Long mode) {
    if (mode != kEditable && mode != kReadOnly) invalidValue();
    // The caret comes or goes with the mode.
    if (std::exchange(editMode_, mode) != mode) changed();
}

void TextControl::setViewMode(Long mode) {
    if (mode != 0 && mode != 2) invalidValue();
    viewMode_ = mode;
}

void TextControl::setZoomFactor(Long percent) {
    if (percent < 10 || percent > 400) invalidValue();
    zoom_ = percent;
    changed();
}

void TextControl::setShownHeight(int pixels) {
    if (pixels < 0) invalidValue();
    if (pixels == shownHeight_) return;
    shownHeight_ = pixels;
    changed();
}

Layout& TextControl::laidOut() {
    int width = 0;
    win::RECT r;
    if (hwnd_ && win::GetClientRect(hwnd_, &r)) {
        const int64_t dpi = win::GetVirtualScreen().dpi;
        width = int(int64_t(r.right - r.left) * kTwipsPerInch * 100 / (dpi * zoom_));
    }
    if (layout_.width() != width) layout_.setWidth(width);
    layout_.update(doc_);
    return layout_;
}

Long TextControl::lineCount() { return laidOut().lineCount(); }

// ---------------------------------------------------------------- through the window core

void TextControl::changed() {
    if (hwnd_) win::InvalidateRect(hwnd_, nullptr, true);
}

bool TextControl::visible() const { return hwnd_ && win::IsWindowVisible(hwnd_); }
void TextControl::setVisible(bool on) {
    if (hwnd_) win::ShowWindow(hwnd_, on ? win::SW_SHOW : win::SW_HIDE);
}
bool TextControl::enabled() const { return hwnd_ && win::IsWindowEnabled(hwnd_); }
void TextControl::setEnabled(bool on) {
    if (hwnd_) win::EnableWindow(hwnd_, on);
}

void TextControl::refresh() {
    if (!hwnd_) return;
    win::InvalidateRect(hwnd_, nullptr, true);
    win::UpdateWindow(hwnd_);
}

void TextControl::move(Long left, std::optional<Long> top, std::optional<Long> width, std::optional<Long> height) {
    if (!hwnd_) return;
    win::RECT r;
    win::GetWindowRect(hwnd_, &r);
    win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    if (win::GetWindowLong(hwnd_, win::GWL_STYLE) & win::WS_CHILD) win::MapWindowPoints(0, win::GetParent(hwnd_), corners, 2);
    win::MoveWindow(hwnd_, left, top.value_or(corners[0].y), width.value_or(corners[1].x - corners[0].x),
                    height.value_or(corners[1].y - corners[0].y));
}

// ---------------------------------------------------------------- late binding

const com::DispatchTable* TextControl::dispatchTable() const noexcept {
    using C = TextControl;
    using com::Args;
    using com::VbGet;
    using com::VbLet;
    using com::VbMethod;
    static const com::DispatchTable table = com::dispatchTableOf<C>(kSource, {
        {u"Text", VbGet, [](C& c) { return c.text(); }},
        {u"Text", VbLet, [](C& c, Args a) { c.setText(a[0].toText()); }, 1},
        {u"SelStart", VbGet, [](C& c) { return c.selStart(); }},
        {u"SelStart", VbLet, [](C& c, Args a) { c.setSelStart(a[0].toLong()); }, 1},
        {u"SelLength", VbGet, [](C& c) { return c.selLength(); }},
        {u"SelLength", VbLet, [](C& c, Args a) { c.setSelLength(a[0].toLong()); }, 1},
        {u"SelText", VbGet, [](C& c) { return c.selText(); }},
        {u"SelText", VbLet, [](C& c, Args a) { c.setSelText(a[0].toText()); }, 1},
        {u"RTFSelText", VbGet, [](C& c) { return c.rtfSelText(); }},
        {u"RTFSelText", VbLet, [](C& c, Args a) { c.setRtfSelText(a[0].toText()); }, 1},
        {u"LoadBytes", VbMethod, [](C& c, Args a) { c.loadBytes(bytesOf(a[0]), a[1].toLong()); }, 1, {kRtfFormat}},
        {u"SaveBytes", VbMethod, [](C& c, Args a) { return ByteArrayVariant(c.saveBytes(a[0].toLong())); }, 0, {kRtfFormat}},
        {u"SelFontName", VbGet, [](C& c) { return c.selFontName(); }},
        {u"SelFontName", VbLet, [](C& c, Args a) { c.setSelFontName(a[0].toText()); }, 1},
        {u"SelFontSize", VbGet, [](C& c) { return c.selFontSize(); }},
        {u"SelFontSize", VbLet, [](C& c, Args a) { c.setSelFontSize(a[0].toDouble()); }, 1},
        {u"SelBold", VbGet, [](C& c) { return c.selBold(); }},
        {u"SelBold", VbLet, [](C& c, Args a) { c.setSelBold(a[0].toBool()); }, 1},
        {u"SelItalic", VbGet, [](C& c) { return c.selItalic(); }},
        {u"SelItalic", VbLet, [](C& c, Args a) { c.setSelItalic(a[0].toBool()); }, 1},
        {u"SelUnderline", VbGet, [](C& c) { return c.selUnderline(); }},
        {u"SelUnderline", VbLet, [](C& c, Args a) { c.setSelUnderline(a[0].toBool()); }, 1},
        {u"SelStrikethru", VbGet, [](C& c) { return c.selStrikethru(); }},
        {u"SelStrikethru", VbLet, [](C& c, Args a) { c.setSelStrikethru(a[0].toBool()); }, 1},
        {u"SelColor", VbGet, [](C& c) { return c.selColor(); }},
        {u"SelColor", VbLet, [](C& c, Args a) { c.setSelColor(a[0].toLong()); }, 1},
        {u"Alignment", VbGet, [](C& c) { return c.alignment(); }},
        {u"Alignment", VbLet, [](C& c, Args a) { c.setAlignment(a[0].toLong()); }, 1},
        {u"BackColor", VbGet, [](C& c) { return c.backColor(); }},
        {u"BackColor", VbLet, [](C& c, Args a) { c.setBackColor(a[0].toLong()); }, 1},
        {u"EditMode", VbGet, [](C& c) { return c.editMode(); }},
        {u"EditMode", VbLet, [](C& c, Args a) { c.setEditMode(a[0].toLong()); }, 1},
        {u"ViewMode", VbGet, [](C& c) { return c.viewMode(); }},
        {u"ViewMode", VbLet, [](C& c, Args a) { c.setViewMode(a[0].toLong()); }, 1},
        {u"ZoomFactor", VbGet, [](C& c) { return c.zoomFactor(); }},
        {u"ZoomFactor", VbLet, [](C& c, Args a) { c.setZoomFactor(a[0].toLong()); }, 1},
        {u"LineCount", VbGet, [](C& c) { return c.lineCount(); }},
        {u"FormatOption", VbGet, [](C& c) { return c.formatOption(); }},
        {u"FormatOption", VbLet, [](C& c, Args a) { c.setFormatOption(a[0].toBool()); }, 1},
        {u"BulletOption", VbGet, [](C& c) { return c.bulletOption(); }},
        {u"BulletOption", VbLet, [](C& c, Args a) { c.setBulletOption(a[0].toBool()); }, 1},
        {u"FormatWidth", VbGet, [](C& c) { return c.formatWidth(); }},
        {u"FormatWidth", VbLet, [](C& c, Args a) { c.setFormatWidth(a[0].toLong()); }, 1},
        {u"FormatHeight", VbGet, [](C& c) { return c.formatHeight(); }},
        {u"FormatHeight", VbLet, [](C& c, Args a) { c.setFormatHeight(a[0].toLong()); }, 1},
        {u"PageMarginL", VbGet, [](C& c) { return c.pageMargin(Left); }},
        {u"PageMarginL", VbLet, [](C& c, Args a) { c.setPageMargin(Left, a[0].toLong()); }, 1},
        {u"PageMarginT", VbGet, [](C& c) { return c.pageMargin(Top); }},
        {u"PageMarginT", VbLet, [](C& c, Args a) { c.setPageMargin(Top, a[0].toLong()); }, 1},
        {u"PageMarginR", VbGet, [](C& c) { return c.pageMargin(Right); }},
        {u"PageMarginR", VbLet, [](C& c, Args a) { c.setPageMargin(Right, a[0].toLong()); }, 1},
        {u"PageMarginB", VbGet, [](C& c) { return c.pageMargin(Bottom); }},
        {u"PageMarginB", VbLet, [](C& c, Args a) { c.setPageMargin(Bottom, a[0].toLong()); }, 1},
        {u"PrintDevice", VbGet, [](C& c) { return Long(uint32_t(reinterpret_cast<uintptr_t>(c.printDevice()))); }},
        {u"PrintDevice", VbLet,
         [](C& c, Args a) { c.setPrintDevice(gdi::dcFromHandle(a[0].toLong())); }, 1},
        {u"PrintOption", VbGet, [](C& c) { return c.printOption(); }},
        {u"PrintOption", VbLet, [](C& c, Args a) { c.setPrintOption(a[0].toLong()); }, 1},
        {u"PrintPage", VbMethod, [](C& c, Args a) { c.printPage(a[0].toLong()); }, 1},
        {u"hWnd", VbGet, [](C& c) { return Long(c.hWnd()); }},
        {u"Visible", VbGet, [](C& c) { return c.visible(); }},
        {u"Visible", VbLet, [](C& c, Args a) { c.setVisible(a[0].toBool()); }, 1},
        {u"Enabled", VbGet, [](C& c) { return c.enabled(); }},
        {u"Enabled", VbLet, [](C& c, Args a) { c.setEnabled(a[0].toBool()); }, 1},
        {u"Refresh", VbMethod, [](C& c) { c.refresh(); }},
        {u"Move", VbMethod,
         [](C& c, Args a) { c.move(a[0].toLong(), optionalLong(a[1]), optionalLong(a[2]), optionalLong(a[3])); }, 1,
         {Variant::missing(), Variant::missing(), Variant::missing()}},
    });
    return &table;
}

}  // namespace platform::richtext
