// Menu bars of windows and popup tracking with the dialog user's choice.
#include <vector>

#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace platform::win {
namespace {

constexpr WPARAM MakeWParam(UINT lo, UINT hi) {
    return static_cast<WPARAM>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16));
}

Text withoutMnemonic(const Text& text) {
    Text out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

MENUITEMINFO itemAt(HMENU menu, int position) {
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    if (!GetMenuItemInfo(menu, static_cast<UINT>(position), true, &info)) info = MENUITEMINFO{};
    return info;
}

// One step of the way from the root to the chosen item: the menu and the
// item's position in it.
struct Step {
    HMENU menu = 0;
    int position = 0;
};

bool findChoice(HMENU menu, const DialogAnswer& answer, std::vector<Step>& path, int depth) {
    if (depth > 64) return false;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const MENUITEMINFO info = itemAt(menu, i);
        if (info.fType & MFT_SEPARATOR) continue;
        path.push_back({menu, i});
        if (info.hSubMenu) {
            if (findChoice(info.hSubMenu, answer, path, depth + 1)) return true;
        } else if (answer.value.empty() ? info.wID == static_cast<UINT>(answer.result)
                                        : withoutMnemonic(info.dwTypeData) == answer.value) {
            return true;
        }
        path.pop_back();
    }
    return false;
}

// What a menu's owner hears when the menu first shows.
void opened(HWND owner, HMENU menu, int position) {
    SendMessage(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), MAKELPARAM(position, 0));
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const MENUITEMINFO info = itemAt(menu, i);
        if (!(info.fType & MFT_OWNERDRAW)) continue;
        MEASUREITEMSTRUCT measure;
        measure.CtlType = ODT_MENU;
        measure.itemID = info.wID;
        measure.itemData = info.dwItemData;
        SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    }
}

}  // namespace

bool SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd) || (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) return false;
    if (menu && !IsMenu(menu)) return false;
    SetWindowLongPtr(hwnd, GWL_ID, static_cast<LONG_PTR>(menu));
    return true;
}

HMENU GetMenu(HWND hwnd) {
    if (!IsWindow(hwnd) || (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) return 0;
    const HMENU menu = static_cast<HMENU>(GetWindowLongPtr(hwnd, GWL_ID));
    // A menu destroyed while attached no longer answers.
    return IsMenu(menu) ? menu : 0;
}

int TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
    if (!IsMenu(menu) || !IsWindow(owner) || (params && params->cbSize != 20)) return 0;
    (void)x;
    (void)y;
    SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
    SendMessage(owner, WM_INITMENU, static_cast<WPARAM>(menu), 0);
    opened(owner, menu, 0);

    DialogRequest request;
    request.kind = u"PopupMenu";
    request.owner = owner;
    request.defaultResult = 0;
    const DialogAnswer answer = ShowDialog(request);

    UINT chosen = 0;
    std::vector<Step> path;
    if ((answer.result != 0 || !answer.value.empty()) && findChoice(menu, answer, path, 0)) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const MENUITEMINFO info = itemAt(path[i].menu, path[i].position);
            const UINT state = (info.fType | info.fState) & 0xFFFFu;
            if (info.hSubMenu) {
                SendMessage(owner, WM_MENUSELECT,
                            MakeWParam(static_cast<UINT>(path[i].position), state | MF_POPUP),
                            static_cast<LPARAM>(path[i].menu));
                opened(owner, info.hSubMenu, path[i].position);
            } else {
                SendMessage(owner, WM_MENUSELECT, MakeWParam(info.wID, state | MF_HILITE),
                            static_cast<LPARAM>(path[i].menu));
                if (!(info.fState & (MF_GRAYED | MF_DISABLED))) chosen = info.wID;
            }
        }
    }
    SendMessage(owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
    SendMessage(owner, WM_EXITMENULOOP, 1, 0);
    if (flags & TPM_RETURNCMD) return static_cast<int>(chosen);
    if (chosen) SendMessage(owner, WM_COMMAND, MakeWParam(chosen, 0), 0);
    return 1;
}

}  // namespace platform::win
