// The text box: editing at the caret as the classic edit control does it.
#include "platform/forms/TextBox.h"

#include <algorithm>

#include "platform/forms/FormsInternal.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace platform::forms {

using namespace gdi;
using namespace detail;
namespace w = win;

TextBox::TextBox(Form* form, Text name, Integer index) : Control(Kind::TextBox, form, std::move(name), index) {
    backColor_ = OLE_COLOR(0x80000005);  // window background
    foreColor_ = OLE_COLOR(0x80000008);  // window text
}

void TextBox::Text_(const Text& v) {
    Text cut = maxLength_ > 0 && v.size() > size_t(maxLength_) ? v.substr(0, size_t(maxLength_)) : v;
    anchor_ = caret_ = 0;
    if (cut == text_) return;
    text_ = std::move(cut);
    changed();
}

Long TextBox::SelStart() const { return Long(std::min(anchor_, caret_)); }
Long TextBox::SelLength() const { return Long(anchor_ > caret_ ? anchor_ - caret_ : caret_ - anchor_); }
Text TextBox::SelText() const { return text_.substr(size_t(SelStart()), size_t(SelLength())); }

void TextBox::SelStart(Long v) {
    if (v < 0) raise(err::InvalidPropertyValue, name_);
    anchor_ = caret_ = std::min(size_t(v), text_.size());
    invalidate();
}

void TextBox::SelLength(Long v) {
    if (v < 0) raise(err::InvalidPropertyValue, name_);
    anchor_ = size_t(SelStart());
    caret_ = std::min(text_.size(), anchor_ + size_t(v));
    invalidate();
}

void TextBox::SelText(const Text& v) {
    if (replaceSelection(v)) changed();
}

void TextBox::MaxLength(Long v) {
    if (v < 0) raise(err::InvalidPropertyValue, name_);
    maxLength_ = v;
}

void TextBox::MultiLine(bool v) {
    multiLine_ = v;
    invalidate();
}

void TextBox::PasswordChar(const Text& v) {
    passwordChar_ = v.substr(0, 1);
    invalidate();
}

void TextBox::Alignment(Integer v) {
    if (v < vbLeftJustify || v > vbCenter) raise(err::InvalidPropertyValue, name_);
    alignment_ = v;
    invalidate();
}

Text TextBox::shownText() const {
    // A many-line box shows its text as it is, as the classic control does.
    if (passwordChar_.empty() || multiLine_) return text_;
    return Text(text_.size(), passwordChar_[0]);
}

bool TextBox::replaceSelection(Text s) {
    const size_t start = size_t(SelStart()), length = size_t(SelLength());
    if (!multiLine_) {
        // A one-line box keeps its text on one line: a pasted break ends it.
        const size_t br = s.find_first_of(u"\r\n");
        if (br != Text::npos) s.resize(br);
    }
    if (maxLength_ > 0) {
        const size_t kept = text_.size() - length;
        const size_t room = size_t(maxLength_) > kept ? size_t(maxLength_) - kept : 0;
        if (s.size() > room) s.resize(room);
    }
    if (s.empty() && length == 0) return false;
    text_.replace(start, length, s);
    anchor_ = caret_ = start + s.size();
    invalidate();
    return true;
}

void TextBox::moveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
    invalidate();
}

void TextBox::changed() {
    invalidate();
    Control& sender = eventSender();
    Control::Access::fire(*form_, sender, u"Change", &FormEvents::Control_Change, sender);
}

void TextBox::keyDown(Integer code, Integer shift) {
    const bool extend = shift & vbShiftMask;
    const size_t start = size_t(SelStart()), end = start + size_t(SelLength());
    // Lines of a many-line box end at "\r\n"; Home and End keep to the line.
    const size_t lineStart = multiLine_ ? [&] {
        const size_t nl = caret_ ? text_.rfind(u'\n', caret_ - 1) : Text::npos;
        return nl == Text::npos ? size_t(0) : nl + 1;
    }() : 0;
    const size_t lineEnd = multiLine_ ? std::min(text_.find(u'\r', caret_), text_.size()) : text_.size();
    switch (code) {
        case w::VK_LEFT: case w::VK_UP:
            // Without Shift an arrow first collapses a selection to its edge.
            if (!extend && start != end) moveCaret(start, false);
            else moveCaret(caret_ ? caret_ - 1 - (caret_ >= 2 && text_.compare(caret_ - 2, 2, u"\r\n") == 0) : 0, extend);
            break;
        case w::VK_RIGHT: case w::VK_DOWN:
            if (!extend && start != end) moveCaret(end, false);
            else moveCaret(caret_ + 1 + (text_.compare(caret_, 2, u"\r\n") == 0), extend);
            break;
        case w::VK_HOME: moveCaret(lineStart, extend); break;
        case w::VK_END: moveCaret(lineEnd, extend); break;
        case w::VK_DELETE:
            if (locked_) break;
            if (start == end) {
                if (caret_ >= text_.size()) break;
                anchor_ = caret_;
                caret_ += 1 + (text_.compare(caret_, 2, u"\r\n") == 0);
            }
            if (replaceSelection({})) changed();
            break;
        default: break;
    }
}

void TextBox::typed(char16_t ch) {
    if (locked_) return;
    if (ch == 8) {  // Backspace
        if (SelLength() == 0) {
            if (caret_ == 0) return;
            anchor_ = caret_ - 1 - (caret_ >= 2 && text_.compare(caret_ - 2, 2, u"\r\n") == 0);
        }
        if (replaceSelection({})) changed();
        return;
    }
    Text s;
    if (ch == 13 && multiLine_) s = u"\r\n";
    else if (ch >= 32) s = Text(1, ch);
    else return;  // control characters edit nothing
    if (replaceSelection(s)) changed();
}

bool TextBox::windowMessage(w::UINT m, w::WPARAM wp, w::LPARAM lp, w::LRESULT* result) {
    switch (m) {
        case w::EM_GETSEL: {
            const auto start = w::DWORD(SelStart()), end = w::DWORD(SelStart() + SelLength());
            if (wp) *reinterpret_cast<w::DWORD*>(wp) = start;
            if (lp) *reinterpret_cast<w::DWORD*>(lp) = end;
            *result = w::LRESULT((end << 16) | (start & 0xFFFF));
            return true;
        }
        case w::EM_SETSEL: {
            // A start of -1 drops the selection; an end of -1 is the end.
            const auto start = static_cast<std::intptr_t>(wp), end = static_cast<std::intptr_t>(lp);
            if (start == -1) {
                anchor_ = caret_;
            } else {
                anchor_ = std::min(size_t(std::max<std::intptr_t>(start, 0)), text_.size());
                caret_ = end < 0 ? text_.size() : std::min(size_t(end), text_.size());
            }
            invalidate();
            *result = 0;
            return true;
        }
        case w::EM_REPLACESEL:
            if (replaceSelection(lp ? Text(reinterpret_cast<const char16_t*>(lp)) : Text())) changed();
            *result = 0;
            return true;
        case w::EM_LIMITTEXT:
            maxLength_ = Long(wp);
            *result = 0;
            return true;
        case w::WM_GETTEXTLENGTH:
            *result = w::LRESULT(text_.size());
            return true;
        case w::WM_GETTEXT: {
            // wp counts the buffer's characters, the terminator among them.
            if (wp == 0 || lp == 0) {
                *result = 0;
                return true;
            }
            const size_t n = std::min(text_.size(), size_t(wp) - 1);
            auto* out = reinterpret_cast<char16_t*>(lp);
            std::copy_n(text_.begin(), n, out);
            out[n] = u'\0';
            *result = w::LRESULT(n);
            return true;
        }
        case w::WM_SETTEXT: {
            Text v = lp ? Text(reinterpret_cast<const char16_t*>(lp)) : Text();
            anchor_ = caret_ = 0;
            if (v != text_) {
                text_ = std::move(v);
                changed();
            }
            *result = 1;
            return true;
        }
        case w::WM_PASTE:  // nothing to paste from until there is a clipboard
            *result = 0;
            return true;
        default: return false;
    }
}

void TextBox::paintWindow(HDC dc, const RECT& r) {
    HBRUSH back = CreateSolidBrush(colorOf(backColor_));
    FillRect(dc, &r, back);
    DeleteObject(back);
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT inner = r;
    InflateRect(&inner, -3, -2);
    FontScope font(dc, *this);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? colorOf(foreColor_) : GetSysColor(COLOR_GRAYTEXT));
    const Text shown = shownText();
    const UINT align = alignment_ == vbRightJustify ? DT_RIGHT : alignment_ == vbCenter ? DT_CENTER : DT_LEFT;
    DrawText(dc, shown, &inner, align | (multiLine_ ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX);
    if (!multiLine_ && hwnd_ && w::GetFocus() == hwnd_) {
        // The caret: a line after the characters before the insertion point.
        SIZE all{}, before{};
        GetTextExtentPoint32(dc, shown, &all);
        GetTextExtentPoint32(dc, shown.substr(0, caret_), &before);
        const int width = inner.right - inner.left;
        const int origin = alignment_ == vbRightJustify ? inner.right - all.cx
                           : alignment_ == vbCenter    ? inner.left + (width - all.cx) / 2
                                                       : inner.left;
        const int x = origin + before.cx;
        MoveToEx(dc, x, inner.top, nullptr);
        LineTo(dc, x, inner.bottom);
    }
}

}  // namespace platform::forms
