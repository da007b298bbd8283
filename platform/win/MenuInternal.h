#pragma once
// Popup menu windows and the menu bar: where items lie and how the items the
// core draws itself look. Shared by the tracking loop and GetMenuItemRect.
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/Menu.h"

namespace platform::win::detail {

// The 3D frame round a popup's items.
constexpr int MenuFrame = 3;

struct MenuItemPlace {
    MENUITEMINFO info;      // the item as it stood when its menu opened
    RECT rect;              // in the popup's client (= window) coordinates
    int acceleratorX = 0;   // where the text after a tab starts, from rect.left
};

struct MenuLayout {
    std::vector<MenuItemPlace> items;  // by position
    SIZE size;                         // of the popup window
};

MENUITEMINFO menuItemAt(HMENU menu, int position);
bool isSeparator(const MENUITEMINFO& info);
bool isDisabled(const MENUITEMINFO& info);
// The menu font of the current metrics, bold for default items.
gdi::HFONT createMenuFont(bool bold);
// ownerDrawn holds the size the owner measured for each owner-drawn item,
// by position (other entries are not read).
MenuLayout layoutMenu(HMENU menu, const std::vector<SIZE>& ownerDrawn);
void drawMenuFrame(gdi::HDC dc, SIZE size);
// An item that is not owner-drawn, in the menu font and colours.
void drawPlainMenuItem(gdi::HDC dc, const MenuItemPlace& item, bool selected);
// The items of a window's menu bar, left to right from the bar's left end,
// SM_CYMENU high, wrapping to a new row where the width ends.
std::vector<RECT> layoutMenuBar(HMENU menu, int width);

}  // namespace platform::win::detail
