// The list box: its items live in window data of the control, its messages
// follow the classic ones (LB_ADDSTRING answers the new index, LB_ERR for a
// bad index). Texts arrive and leave as NUL-terminated 16-bit strings.
#include "platform/win/ListBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/win/Window.h"

namespace platform::win {

namespace {

struct Item {
    Text text;
    LONG_PTR data = 0;
};

struct ListBoxData : WindowData {
    std::vector<Item> items;
};

const char listBoxKey = 0;

ListBoxData& itemsOf(HWND hwnd) {
    auto data = std::static_pointer_cast<ListBoxData>(GetWindowData(hwnd, &listBoxKey));
    if (!data) {
        data = std::make_shared<ListBoxData>();
        SetWindowData(hwnd, &listBoxKey, data);
    }
    return *data;
}

Text textOf(LPARAM lParam) { return lParam ? Text(reinterpret_cast<const char16_t*>(lParam)) : Text(); }

LRESULT insert(std::vector<Item>& items, size_t index, Text text) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(text), 0});
    return static_cast<LRESULT>(index);
}

LRESULT listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = itemsOf(hwnd).items;
    const bool valid = wParam < items.size();
    switch (message) {
    case LB_ADDSTRING: {
        Text text = textOf(lParam);
        if (!(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & LBS_SORT))
            return insert(items, items.size(), std::move(text));
        // Equal texts go after the ones already there.
        auto at = std::upper_bound(items.begin(), items.end(), text, [](const Text& t, const Item& item) {
            return compareNoCase(t, item.text) < 0;
        });
        return insert(items, static_cast<size_t>(at - items.begin()), std::move(text));
    }
    case LB_INSERTSTRING: {
        // -1 appends.
        const auto index = static_cast<std::intptr_t>(wParam);
        if (index != -1 && (index < 0 || static_cast<size_t>(index) > items.size())) return LB_ERR;
        return insert(items, index == -1 ? items.size() : static_cast<size_t>(index), textOf(lParam));
    }
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(wParam));
        return static_cast<LRESULT>(items.size());
    case LB_RESETCONTENT:
        items.clear();
        return 0;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(items.size());
    case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(items[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
        // The buffer holds LB_GETTEXTLEN characters and the terminator.
        if (!valid || lParam == 0) return LB_ERR;
        const Text& text = items[wParam].text;
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = u'\0';
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETITEMDATA:
        return valid ? items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        items[wParam].data = lParam;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterListBoxClass() {
    if (GetClassInfo(kListBoxClass, nullptr)) return true;
    WNDCLASS wc;
    wc.lpfnWndProc = &listBoxProc;
    wc.lpszClassName = kListBoxClass;
    return RegisterClass(wc) != 0;
}

}  // namespace platform::win
