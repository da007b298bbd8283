// The rich-text box's window and object. Its callers only hand it RTF and
// have ranges of it formatted into device contexts, so the window answers
// the rich-edit messages for that and leaves everything else to the core.
#include "platform/richtext/RichTextBox.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"
#include "platform/richtext/Rtf.h"
#include "platform/win/windows/Window.h"

namespace platform::richtext {

using namespace win;

namespace {

// Makes a window that holds a rich-text document and prints ranges of it into device contexts.
// Creating the window also creates its box, which is kept in the window's data, and the window
// procedure looks it up there for each later message. Setting the RTF only replaces the document;
// the layout is made when a range is first formatted and brought up to date on each later one. A
// caller prints page by page, passing the position one call answers as the start of the next.
constexpr char16_t kRichTextBoxSource[] = u"RichTextBox";

// Shares ownership of the box with callers, so a box still held elsewhere outlives its window.
struct BoxHolder : WindowData {
    std::shared_ptr<RichTextBox> box;
};
// Only the address serves as the key; the value is never read.
const char kBoxHolderKey = 0;

// The paragraph-format fields the box reads end with the line-spacing rule.
constexpr size_t kParaFormatRead = offsetof(ParaFormat, bLineSpacingRule) + sizeof(ParaFormat::bLineSpacingRule);

}  // namespace

struct RichTextBoxWindow {
    static LRESULT proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_NCCREATE) {
            auto holder = std::make_shared<BoxHolder>();
            holder->box = std::make_shared<RichTextBox>(RichTextBox::Token{});
            holder->box->hwnd_ = h;
            SetWindowData(h, &kBoxHolderKey, holder);
            return DefWindowProc(h, m, wp, lp);
        }
        // Messages that come before WM_NCCREATE has stored a box find none and take the default
        // handling.
        std::shared_ptr<RichTextBox> box = RichTextBoxFromWindow(h);  // alive for the whole message
        if (!box) return DefWindowProc(h, m, wp, lp);
        switch (m) {
            case EM_SETTARGETDEVICE:
                box->target_ = reinterpret_cast<gdi::HDC>(wp);
                // In twips, like the rectangle it is compared with; zero or less sets no limit.
                box->lineWidth_ = Long(lp);
                return 1;
            case EM_SETPARAFORMAT: return setParaFormat(reinterpret_cast<const ParaFormat*>(lp));
            case EM_FORMATRANGE:
                if (lp == 0) {
                    // A null range ends a print job: the layout goes, and the next range builds a
                    // new one.
                    box->layout_.reset();
                    return 0;
                }
                return formatRange(*box, *reinterpret_cast<const FormatRange*>(lp), wp != 0);
            case WM_NCDESTROY:
                // Callers may still hold the box, so it must not keep a dead handle.
                box->hwnd_ = 0;
                box->layout_.reset();
                break;
            default: break;
        }
        return DefWindowProc(h, m, wp, lp);
    }

    // Every line is single spaced already: single spacing is the one request
    // the box can carry out.
    static LRESULT setParaFormat(const ParaFormat* format) {
        // The size is checked first, so that a shorter structure is never read past its end.
        if (!format || format->cbSize < kParaFormatRead) return 0;
        // The mask must be line spacing alone; combined with any other flag, the request is
        // refused whole.
        if (format->dwMask != PFM_LINESPACING || format->bLineSpacingRule != 0) return 0;
        return 1;
    }

    // Answers the first position that did not fit, or the document's length + 1 once all is drawn.
    // With no context or an empty rectangle it answers the clamped start, so nothing counts as
    // printed.
    static LRESULT formatRange(RichTextBox& box, const FormatRange& range, bool render) {
        const Long length = box.doc_.length();
        const Long from = std::clamp<Long>(range.chrg.cpMin, 0, length);
        gdi::HDC dc = range.hdc;
        const int dpiX = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), dpiY = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
        // Widened to 64 bits, since the difference of two 32-bit edges can overflow.
        const int64_t width = int64_t(range.rc.right) - range.rc.left;
        const int64_t height = int64_t(range.rc.bottom) - range.rc.top;
        if (!dc || dpiX <= 0 || dpiY <= 0 || width <= 0 || height <= 0) return from;
        // A range is printed within its rectangle: lines wrap at the target
        // width only where that is narrower.
        int wrap = int(std::min<int64_t>(width, INT32_MAX));
        // A rectangle 9000 wide with a target of 6000 wraps at 6000; one 5000 wide wraps at 5000.
        if (box.lineWidth_ > 0) wrap = std::min(wrap, int(box.lineWidth_));
        if (!box.layout_) box.layout_.emplace(wrap);
        else if (box.layout_->width() != wrap) box.layout_->setWidth(wrap);
        // Must follow the width change, which by itself lays nothing out; paragraphs with the same
        // stamp and width are reused.
        box.layout_->update(box.doc_);

        // Twips to device pixels: 720 twips at 600 dpi give 300.
        gdi::POINT at{int(std::lround(double(range.rc.left) * dpiX / kTwipsPerInch)),
                      int(std::lround(double(range.rc.top) * dpiY / kTwipsPerInch))};
        // The request takes logical units, which draw turns back into device ones under the same
        // mapping.
        gdi::DPtoLP(dc, &at, 1);
        DrawRequest request;
        request.x = at.x;
        request.y = at.y;
        request.height = int(std::min<int64_t>(height, INT32_MAX));
        request.from = from;
        // A negative end means no limit; an end before the start is raised to it, so 10 to 4
        // becomes 10 to 10.
        request.to = range.chrg.cpMax < 0 ? -1 : std::max<Long>(range.chrg.cpMax, from);
        // Measuring walks the same lines as painting, so both answer the same position.
        request.paint = render;
        return box.layout_->draw(dc, request);
    }
};

RichTextBox::RichTextBox(const Token&) {}
RichTextBox::~RichTextBox() = default;

Text RichTextBox::typeName() const { return kRichTextBoxSource; }

Text RichTextBox::textRTF() const { return writeRtf(doc_); }

// Text that is not RTF is kept as plain text in the format of the empty document's first paragraph
// mark.
void RichTextBox::setTextRTF(TextView rtf) {
    ReadResult read = readRtf(rtf);
    if (read.has(Finding::NotRtf)) {
        Document plain;
        plain.insertText(0, rtf, plain.paragraphs().front().mark);
        doc_ = std::move(plain);
    } else {
        doc_ = std::move(read.document);
    }
}

const com::DispatchTable* RichTextBox::dispatchTable() const noexcept {
    using C = RichTextBox;
    using com::Args;
    using com::VbGet;
    using com::VbLet;
    // Built on the first call and shared by all boxes, so the pointer stays valid.
    static const com::DispatchTable table = com::dispatchTableOf<C>(kRichTextBoxSource, {
        {u"hWnd", VbGet, [](C& c) { return Long(c.hWnd()); }},
        {u"TextRTF", VbGet, [](C& c) { return c.textRTF(); }},
        {u"TextRTF", VbLet, [](C& c, Args a) { c.setTextRTF(a[0].toText()); }, 1},
    });
    return &table;
}

void RegisterRichTextBoxClass() {
    WNDCLASS existing;
    if (GetClassInfo(kRichTextBoxClass, &existing)) return;
    WNDCLASS wc;
    wc.lpfnWndProc = &RichTextBoxWindow::proc;
    wc.lpszClassName = kRichTextBoxClass;
    RegisterClass(wc);
}

// WM_NCCREATE runs inside CreateWindowEx, so the box exists on return; a failed creation gives
// null.
std::shared_ptr<RichTextBox> CreateRichTextBox(HWND parent, int x, int y, int width, int height, DWORD style) {
    RegisterRichTextBoxClass();
    HWND h = CreateWindowEx(0, kRichTextBoxClass, Text(), style, x, y, width, height, parent, 0);
    return RichTextBoxFromWindow(h);
}

std::shared_ptr<RichTextBox> RichTextBoxFromWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    // The cast holds because only this file can reach the key, and it stores nothing but a
    // BoxHolder under it.
    auto holder = std::static_pointer_cast<BoxHolder>(GetWindowData(hwnd, &kBoxHolderKey));
    return holder ? holder->box : nullptr;
}

}  // namespace platform::richtext
