#include "src/gen/ui/ListBoxControl.h"

#include "platform/base/Error.h"
#include "platform/win/Constants.h"
#include "platform/win/ListBox.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace vlkGen {

using namespace platform::win;
using platform::Variant;

namespace {

constexpr Long InvalidPropertyArrayIndex = 381;

[[noreturn]] void badIndex() {
    platform::raise(InvalidPropertyArrayIndex, u"ListBox", u"Invalid property array index");
}

}  // namespace

ListBoxControl::ListBoxControl(HWND parent, bool sorted) : parent_(parent), sorted_(sorted) {}

ListBoxControl::~ListBoxControl() {
    if (hwnd_ != 0 && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

HWND ListBoxControl::hWnd() {
    if (hwnd_ == 0 || !IsWindow(hwnd_)) {
        RegisterListBoxClass();
        const DWORD style = (parent_ != 0 ? WS_CHILD : WS_POPUP) | (sorted_ ? LBS_SORT : 0);
        hwnd_ = CreateWindowEx(0, kListBoxClass, {}, style, 0, 0, 0, 0, parent_, 0);
        newIndex_ = -1;
    }
    return hwnd_;
}

void ListBoxControl::Clear() {
    SendMessage(hWnd(), LB_RESETCONTENT, 0, 0);
    newIndex_ = -1;
}

void ListBoxControl::AddItem(const Text& item, std::optional<Long> index) {
    const auto text = reinterpret_cast<LPARAM>(item.c_str());
    LRESULT at = index ? SendMessage(hWnd(), LB_INSERTSTRING, static_cast<WPARAM>(*index), text)
                       : SendMessage(hWnd(), LB_ADDSTRING, 0, text);
    if (at == LB_ERR) platform::raise(platform::err::InvalidProcedureCall, u"ListBox");
    newIndex_ = static_cast<Long>(at);
}

Long ListBoxControl::ItemData(Long index) {
    if (index < 0 || index >= ListCount()) badIndex();
    return static_cast<Long>(SendMessage(hWnd(), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void ListBoxControl::ItemData(Long index, Long value) {
    if (index < 0 || SendMessage(hWnd(), LB_SETITEMDATA, static_cast<WPARAM>(index), value) == LB_ERR) badIndex();
}

Long ListBoxControl::ListCount() { return static_cast<Long>(SendMessage(hWnd(), LB_GETCOUNT, 0, 0)); }

Text ListBoxControl::List(Long index) {
    const Long count = ListCount();
    if (index == count) return {};
    if (index < 0 || index > count) badIndex();
    const auto length = SendMessage(hWnd(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    Text text(static_cast<size_t>(length) + 1, u'\0');
    SendMessage(hWnd(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

const platform::com::DispatchTable* ListBoxControl::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = ListBoxControl;
    static const DispatchTable table = dispatchTableOf<C>(u"ListBox", {
        {u"Clear", VbMethod, [](C& c) { c.Clear(); }},
        {u"AddItem", VbMethod, [](C& c, Args a) {
             c.AddItem(a[0].toText(), a[1].isMissing() ? std::nullopt : std::optional<Long>(a[1].toLong()));
         }, 1, {Variant::missing()}},
        {u"ItemData", VbGet, [](C& c, Args a) { return c.ItemData(a[0].toLong()); }, 1},
        {u"ItemData", VbLet, [](C& c, Args a) { c.ItemData(a[0].toLong(), a[1].toLong()); }, 2},
        {u"NewIndex", VbGet, [](C& c) { return c.NewIndex(); }},
        {u"ListCount", VbGet, [](C& c) { return c.ListCount(); }},
        {u"List", VbGet, [](C& c, Args a) { return c.List(a[0].toLong()); }, 1},
    });
    return &table;
}

}  // namespace vlkGen
