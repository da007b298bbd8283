// The combo box: the text box's editing over the window core's item list.
#include "platform/forms/ComboBox.h"

#include <algorithm>

#include "platform/base/Strings.h"
#include "platform/forms/FormsInternal.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace platform::forms {

using namespace gdi;
using namespace detail;
namespace w = win;

namespace {
constexpr Long PropertyReadOnly = 383;  // in the standard table
constexpr int kButtonWidth = 16;        // the drop-down button, in pixels

// The LB_ message a CB_ message asks the same of.
w::UINT listMessageOf(w::UINT m) {
    switch (m) {
        case w::CB_ADDSTRING: return w::LB_ADDSTRING;
        case w::CB_DELETESTRING: return w::LB_DELETESTRING;
        case w::CB_GETCOUNT: return w::LB_GETCOUNT;
        case w::CB_GETCURSEL: return w::LB_GETCURSEL;
        case w::CB_GETLBTEXT: return w::LB_GETTEXT;
        case w::CB_GETLBTEXTLEN: return w::LB_GETTEXTLEN;
        case w::CB_INSERTSTRING: return w::LB_INSERTSTRING;
        case w::CB_RESETCONTENT: return w::LB_RESETCONTENT;
        case w::CB_FINDSTRING: return w::LB_FINDSTRING;
        case w::CB_SETCURSEL: return w::LB_SETCURSEL;
        case w::CB_GETITEMDATA: return w::LB_GETITEMDATA;
        case w::CB_SETITEMDATA: return w::LB_SETITEMDATA;
        case w::CB_FINDSTRINGEXACT: return w::LB_FINDSTRINGEXACT;
        default: return 0;
    }
}
}  // namespace

ComboBox::ComboBox(Form* form, Text name, Integer index)
    : Control(Kind::ComboBox, form, name, index), edit_(std::make_shared<TextBox>(form, std::move(name), index)) {
    backColor_ = OLE_COLOR(0x80000005);  // window background
    foreColor_ = OLE_COLOR(0x80000008);  // window text
    Control::Access::setOwner(*edit_, *this);
}

ComboBox::~ComboBox() { windowDestroying(); }

void ComboBox::Style(Integer v) {
    if (v < vbComboDropdown || v > vbComboDropdownList) raise(err::InvalidPropertyValue, name_);
    if (hwnd_) raise(PropertyReadOnly, name_);
    style_ = v;
}

void ComboBox::AddItem(const Text& item, std::optional<Integer> index) {
    if (index) {
        if (*index < 0 || size_t(*index) > list_.items.size()) raise(err::InvalidProcedureCall, name_);
        list_.insert(size_t(*index), item);
        newIndex_ = *index;
    } else {
        newIndex_ = Integer(list_.add(item, sorted_));
    }
    invalidate();
}

void ComboBox::RemoveItem(Integer index) {
    if (index < 0 || size_t(index) >= list_.items.size()) raise(err::InvalidProcedureCall, name_);
    list_.erase(size_t(index));
    newIndex_ = -1;
    invalidate();
}

void ComboBox::Clear() {
    list_.clear();
    newIndex_ = -1;
    if (style_ != vbComboDropdownList) edit_->Text_({});
    invalidate();
}

Text ComboBox::List(Integer index) const {
    return index >= 0 && size_t(index) < list_.items.size() ? list_.items[size_t(index)].text : Text();
}

void ComboBox::List(Integer index, const Text& v) {
    if (index < 0 || size_t(index) >= list_.items.size()) raise(err::InvalidPropertyArrayIndex, name_);
    list_.items[size_t(index)].text = v;
    invalidate();
}

Long ComboBox::ItemData(Integer index) const {
    if (index < 0 || size_t(index) >= list_.items.size()) raise(err::InvalidPropertyArrayIndex, name_);
    return Long(list_.items[size_t(index)].data);
}

void ComboBox::ItemData(Integer index, Long v) {
    if (index < 0 || size_t(index) >= list_.items.size()) raise(err::InvalidPropertyArrayIndex, name_);
    list_.items[size_t(index)].data = v;
}

Integer ComboBox::ListIndex() const {
    const long at = list_.selected;
    if (at < 0 || size_t(at) >= list_.items.size()) return -1;
    if (style_ != vbComboDropdownList && edit_->Text_() != list_.items[size_t(at)].text) return -1;
    return Integer(at);
}

void ComboBox::ListIndex(Integer v) {
    if (v < -1 || v >= ListCount()) raise(err::InvalidPropertyValue, name_);
    select(v);
}

void ComboBox::Sorted(bool v) {
    sorted_ = v;
    if (!v) return;
    std::stable_sort(list_.items.begin(), list_.items.end(),
                     [](const auto& a, const auto& b) { return compareNoCase(a.text, b.text) < 0; });
    list_.selected = -1;
    invalidate();
}

Text ComboBox::Text_() const {
    if (style_ != vbComboDropdownList) return edit_->Text_();
    return List(ListIndex());
}

void ComboBox::Text_(const Text& v) {
    if (style_ != vbComboDropdownList) {
        edit_->Text_(v);
        return;
    }
    const long at = list_.find(v, -1, true);
    if (at < 0) raise(PropertyReadOnly, name_);
    select(at);
}

// A list-only combo has no caret: its selection is the whole item, as the
// classic control answers it.
Long ComboBox::SelStart() const { return style_ == vbComboDropdownList ? 0 : edit_->SelStart(); }
void ComboBox::SelStart(Long v) {
    if (style_ != vbComboDropdownList) edit_->SelStart(v);
}
Long ComboBox::SelLength() const {
    return style_ == vbComboDropdownList ? Long(Text_().size()) : edit_->SelLength();
}
void ComboBox::SelLength(Long v) {
    if (style_ != vbComboDropdownList) edit_->SelLength(v);
}
Text ComboBox::SelText() const { return style_ == vbComboDropdownList ? Text_() : edit_->SelText(); }
void ComboBox::SelText(const Text& v) {
    if (style_ != vbComboDropdownList) edit_->SelText(v);
}

void ComboBox::select(long index) {
    const bool same = index == list_.selected && ListIndex() == index;
    list_.selected = index;
    if (style_ != vbComboDropdownList && index >= 0) {
        edit_->Text_(list_.items[size_t(index)].text);
        edit_->SelLength(Long(edit_->Text_().size()));  // the chosen item shows selected
    }
    invalidate();
    if (!same) raiseClick();
}

int ComboBox::itemHeight() const {
    HDC dc = CreateCompatibleDC(nullptr);
    int h = 0;
    {
        FontScope font(dc, *this);
        SIZE s{};
        GetTextExtentPoint32(dc, u"Ag", &s);
        h = std::max(1, int(s.cy));
    }
    DeleteDC(dc);
    return h;
}

void ComboBox::keyDown(Integer code, Integer) {
    const long n = long(list_.items.size());
    if (n == 0) return;
    const long at = ListIndex();
    switch (code) {
        case w::VK_UP: select(std::max(0L, at - 1)); break;
        case w::VK_DOWN: select(std::min(n - 1, at + 1)); break;
        case w::VK_HOME: select(0); break;
        case w::VK_END: select(n - 1); break;
        default: break;
    }
}

bool ComboBox::windowMessage(w::UINT m, w::WPARAM wp, w::LPARAM lp, w::LRESULT* result) {
    if (m == w::WM_LBUTTONDOWN && style_ == vbComboSimple) {
        // The open list lies below the edit field, inside its own edge.
        const int y = int(w::GET_Y_LPARAM(lp)) - (itemHeight() + 6) - 2;
        if (y >= 0) {
            const long row = long(y / itemHeight());
            if (row < long(list_.items.size())) select(row);
        }
        return false;
    }
    if (m == w::WM_SETFOCUS && style_ != vbComboDropdownList && edit_->hWnd()) {
        // The edit field takes the keys. Its own GotFocus comes from the
        // combo's window and is passed over, so the combo raises it here.
        Control* from = controlOf(HWND(wp));
        w::SetFocus(edit_->hWnd());
        if (!from || &from->eventSender() != this)
            Control::Access::fire(*form_, *this, u"GotFocus", &FormEvents::Control_GotFocus, *this);
        *result = 0;
        return true;
    }
    if (m == w::WM_GETTEXT || m == w::WM_GETTEXTLENGTH || m == w::WM_SETTEXT || m == w::CB_GETEDITSEL ||
        m == w::CB_SETEDITSEL || m == w::CB_LIMITTEXT) {
        if (style_ == vbComboDropdownList) return listOnlyText(m, wp, lp, result);
        const w::UINT em = m == w::CB_GETEDITSEL ? w::EM_GETSEL
                           : m == w::CB_SETEDITSEL ? w::EM_SETSEL
                           : m == w::CB_LIMITTEXT  ? w::EM_LIMITTEXT
                                                   : m;
        if (m == w::CB_SETEDITSEL) {
            // Both ends come packed into lParam.
            const auto from = w::WPARAM(std::intptr_t(short(lp & 0xFFFF)));
            const auto to = w::LPARAM(short((lp >> 16) & 0xFFFF));
            edit_->windowMessage(em, from, to, result);
            *result = 1;
            return true;
        }
        return edit_->windowMessage(em, wp, lp, result);
    }
    if (m == w::CB_SELECTSTRING) {
        const long at = list_.find(lp ? Text(reinterpret_cast<const char16_t*>(lp)) : Text(), long(wp), false);
        if (at >= 0) select(at);
        *result = at >= 0 ? at : w::CB_ERR;
        return true;
    }
    const w::UINT lm = listMessageOf(m);
    if (lm == 0) return false;
    const long before = list_.selected;
    if (!list_.message(lm, wp, lp, sorted_, result)) return false;
    if (lm == w::LB_ADDSTRING || lm == w::LB_INSERTSTRING) newIndex_ = Integer(*result);
    if (lm == w::LB_SETCURSEL && list_.selected != before && style_ != vbComboDropdownList) {
        // The edit field shows the chosen item; a message raises no Click.
        edit_->Text_(list_.selected >= 0 ? list_.items[size_t(list_.selected)].text : Text());
    }
    invalidate();
    return true;
}

void ComboBox::windowCreated() {
    if (style_ == vbComboDropdownList) return;
    const RECT r = pixelRect();
    const int width = r.right - r.left - (style_ == vbComboDropdown ? kButtonWidth : 0) - 4;
    HWND h = w::CreateWindowEx(0, w::kEditClass, {}, w::WS_CHILD | w::WS_VISIBLE, 2, 2, std::max(1, width),
                               itemHeight() + 2, hwnd_, 0);
    Control::Access::setHwnd(*edit_, h);
    bindWindow(h, edit_.get());
}

bool ComboBox::listOnlyText(w::UINT m, w::WPARAM wp, w::LPARAM lp, w::LRESULT* result) const {
    const Text text = Text_();
    switch (m) {
        case w::WM_GETTEXTLENGTH: *result = w::LRESULT(text.size()); return true;
        case w::WM_GETTEXT: {
            // wp counts the buffer's characters, the terminator among them.
            if (wp == 0 || lp == 0) {
                *result = 0;
                return true;
            }
            const size_t n = std::min(text.size(), size_t(wp) - 1);
            auto* out = reinterpret_cast<char16_t*>(lp);
            std::copy_n(text.begin(), n, out);
            out[n] = u'\0';
            *result = w::LRESULT(n);
            return true;
        }
        default: *result = w::CB_ERR; return true;  // there is no edit field to set
    }
}

void ComboBox::windowDestroying() {
    // The edit window goes with the combo's; only its binding is left.
    if (HWND h = edit_->hWnd()) unbindWindow(h);
    Control::Access::setHwnd(*edit_, 0);
}

bool ComboBox::chooseEntry(const Text& entry) {
    const long at = list_.find(entry, -1, true);
    if (at < 0) return false;
    select(at);
    return true;
}

void ComboBox::paintWindow(HDC dc, const RECT& r) {
    HBRUSH back = CreateSolidBrush(colorOf(backColor_));
    FillRect(dc, &r, back);
    DeleteObject(back);
    const int h = itemHeight();
    RECT field{r.left, r.top, r.right, std::min(r.bottom, r.top + h + 6)};
    RECT edge = field;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    FontScope font(dc, *this);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? colorOf(foreColor_) : GetSysColor(COLOR_GRAYTEXT));
    if (style_ != vbComboSimple) {
        RECT button{field.right - 2 - kButtonWidth, field.top + 2, field.right - 2, field.bottom - 2};
        DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (style_ == vbComboDropdownList) {
        RECT text{field.left + 3, field.top + 3, field.right - 4 - kButtonWidth, field.bottom - 3};
        DrawText(dc, Text_(), &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (style_ != vbComboSimple) return;
    // The list that stays open.
    RECT list{r.left, field.bottom, r.right, r.bottom};
    RECT listEdge = list;
    DrawEdge(dc, &listEdge, EDGE_SUNKEN, BF_RECT);
    for (long i = 0; i < long(list_.items.size()); ++i) {
        RECT line{list.left + 2, list.top + 2 + int(i) * h, list.right - 2, list.top + 2 + int(i + 1) * h};
        if (line.top >= list.bottom - 2) break;
        const bool sel = i == ListIndex();
        if (sel) {
            HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FillRect(dc, &line, hb);
            DeleteObject(hb);
        }
        SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colorOf(foreColor_));
        RECT text = line;
        text.left += 1;
        DrawText(dc, list_.items[size_t(i)].text, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace platform::forms
