// Menu objects of the window core, kept in one process-wide table.
#include "platform/win/menus/Menu.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/win/menus/MenuBar.h"

namespace platform::win {
namespace {

struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = 0;
    UINT_PTR data = 0;
    UINT_PTR bmpChecked = 0;
    UINT_PTR bmpUnchecked = 0;
    UINT_PTR bmpItem = 0;
    Text text;
};

struct MenuObject {
    bool popup = false;
    std::vector<Item> items;
};

// Flags of the classic calls that describe an item's type and its state.
constexpr UINT kTypeFlags = MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW |
                            MFT_RADIOCHECK | MF_SEPARATOR | MFT_RIGHTORDER | MF_RIGHTJUSTIFY;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

struct Table {
    std::mutex mutex;
    std::map<HMENU, MenuObject> menus;
    // Handles count up from a base far from window handles and never repeat.
    HMENU next = 0x10000;
};

Table& table() {
    static Table t;
    return t;
}

MenuObject* findMenu(Table& t, HMENU menu) {
    auto it = t.menus.find(menu);
    return it == t.menus.end() ? nullptr : &it->second;
}

struct Found {
    MenuObject* menu = nullptr;
    std::size_t index = 0;
};

// By command the search goes depth first into submenus, so a command in a
// submenu is found through its root; a submenu item also answers to its
// handle as the command.
Found findByCommand(Table& t, MenuObject* m, UINT id, int depth) {
    if (!m || depth > 64) return {};
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (it.subMenu) {
            if (Found f = findByCommand(t, findMenu(t, it.subMenu), id, depth + 1); f.menu) return f;
            if (static_cast<UINT>(it.subMenu) == id) return {m, i};
        } else if (it.id == id) {
            return {m, i};
        }
    }
    return {};
}

Found findItem(Table& t, HMENU menu, UINT item, bool byPosition) {
    MenuObject* m = findMenu(t, menu);
    if (!m) return {};
    if (byPosition) {
        if (item >= m->items.size()) return {};
        return {m, item};
    }
    return findByCommand(t, m, item, 0);
}

// True when `target` is `root` or lies below it.
bool reaches(Table& t, HMENU root, HMENU target, int depth) {
    if (root == target) return true;
    MenuObject* m = findMenu(t, root);
    if (!m || depth > 64) return false;
    for (const Item& it : m->items)
        if (it.subMenu && reaches(t, it.subMenu, target, depth + 1)) return true;
    return false;
}

// A submenu must exist and must not hold the menu it joins.
bool canAttach(Table& t, HMENU parent, HMENU sub) { return sub && findMenu(t, sub) && !reaches(t, sub, parent, 0); }

void destroy(Table& t, HMENU menu, int depth) {
    auto it = t.menus.find(menu);
    if (it == t.menus.end() || depth > 64) return;
    std::vector<Item> items = std::move(it->second.items);
    t.menus.erase(it);
    for (const Item& item : items)
        if (item.subMenu) destroy(t, item.subMenu, depth + 1);
}

bool itemFromFlags(Table& t, HMENU parent, UINT flags, UINT_PTR idOrSub, const Text& text,
                   Item* out) {
    Item item;
    item.type = flags & kTypeFlags;
    item.state = flags & kStateFlags;
    if (flags & MF_POPUP) {
        HMENU sub = static_cast<HMENU>(idOrSub);
        if (!canAttach(t, parent, sub)) return false;
        item.subMenu = sub;
    } else {
        item.id = static_cast<UINT>(idOrSub);
    }
    if (!(flags & (MF_SEPARATOR | MF_BITMAP))) item.text = text;
    *out = std::move(item);
    return true;
}

HMENU create(bool popup) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    HMENU h = t.next++;
    t.menus[h].popup = popup;
    return h;
}

bool validSize(UINT cbSize) { return cbSize == 44 || cbSize == 48; }

bool applyInfo(Table& t, HMENU menu, Item& item, const MENUITEMINFO& info) {
    if (info.fMask & MIIM_SUBMENU) {
        if (info.hSubMenu && !canAttach(t, menu, info.hSubMenu)) return false;
    }
    if (info.fMask & MIIM_TYPE) {
        item.type = info.fType & kTypeFlags;
        if (!(info.fType & (MFT_SEPARATOR | MFT_BITMAP))) item.text = info.dwTypeData;
        else item.text.clear();
    }
    if (info.fMask & MIIM_FTYPE) item.type = info.fType & kTypeFlags;
    if (info.fMask & MIIM_STRING) item.text = info.dwTypeData;
    if (info.fMask & MIIM_STATE) item.state = info.fState & kStateFlags;
    if (info.fMask & MIIM_ID) item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU) item.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        item.bmpChecked = info.hbmpChecked;
        item.bmpUnchecked = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
    if ((info.fMask & MIIM_BITMAP) && info.cbSize == 48) item.bmpItem = info.hbmpItem;
    return true;
}

}  // namespace

HMENU CreateMenu() { return create(false); }
HMENU CreatePopupMenu() { return create(true); }

bool DestroyMenu(HMENU menu) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (!findMenu(t, menu)) return false;
    destroy(t, menu, 0);
    return true;
}

bool IsMenu(HMENU menu) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return findMenu(t, menu) != nullptr;
}

bool AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, const Text& text) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    MenuObject* m = findMenu(t, menu);
    Item item;
    if (!m || !itemFromFlags(t, menu, flags, idOrSubMenu, text, &item)) return false;
    m->items.push_back(std::move(item));
    return true;
}

bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const Text& text) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Item item;
    if (!findMenu(t, menu) || !itemFromFlags(t, menu, flags, idOrSubMenu, text, &item)) return false;
    Found f = findItem(t, menu, position, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) {
        // Past the end by position appends; an unknown command fails.
        if (!(flags & MF_BYPOSITION)) return false;
        MenuObject* m = findMenu(t, menu);
        m->items.push_back(std::move(item));
        return true;
    }
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index),
                         std::move(item));
    return true;
}

bool ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, const Text& text) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, position, (flags & MF_BYPOSITION) != 0);
    Item item;
    if (!f.menu || !itemFromFlags(t, menu, flags, idOrSubMenu, text, &item)) return false;
    Item& old = f.menu->items[f.index];
    item.data = old.data;
    // A submenu the item no longer opens goes with it, as DeleteMenu would.
    HMENU dropped = old.subMenu != item.subMenu ? old.subMenu : 0;
    old = std::move(item);
    if (dropped) destroy(t, dropped, 0);
    return true;
}

bool RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, position, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) return false;
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    return true;
}

bool DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, position, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) return false;
    HMENU sub = f.menu->items[f.index].subMenu;
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    if (sub) destroy(t, sub, 0);
    return true;
}

int GetMenuItemCount(HMENU menu) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    MenuObject* m = findMenu(t, menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (position < 0) return MENU_FAILED;
    Found f = findItem(t, menu, static_cast<UINT>(position), true);
    if (!f.menu || f.menu->items[f.index].subMenu) return MENU_FAILED;
    return f.menu->items[f.index].id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (position < 0) return 0;
    Found f = findItem(t, menu, static_cast<UINT>(position), true);
    return f.menu ? f.menu->items[f.index].subMenu : 0;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, item, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) return MENU_FAILED;
    const Item& it = f.menu->items[f.index];
    UINT state = it.type | it.state;
    if (it.subMenu) {
        MenuObject* sub = findMenu(t, it.subMenu);
        std::size_t count = sub ? sub->items.size() : 0;
        state = (state & 0xFFu) | MF_POPUP | static_cast<UINT>((count & 0xFFu) << 8);
    }
    return state;
}

bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info) {
    if (!info || !validSize(info->cbSize)) return false;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, item, byPosition);
    if (!f.menu) return false;
    const Item& it = f.menu->items[f.index];
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
    if (mask & (MIIM_TYPE | MIIM_STRING)) {
        info->dwTypeData = it.text;
        info->cch = static_cast<UINT>(it.text.size());
    }
    if (mask & MIIM_STATE) info->fState = it.state;
    if (mask & MIIM_ID) info->wID = it.subMenu ? static_cast<UINT>(it.subMenu) : it.id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it.subMenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it.bmpChecked;
        info->hbmpUnchecked = it.bmpUnchecked;
    }
    if (mask & MIIM_DATA) info->dwItemData = it.data;
    if ((mask & MIIM_BITMAP) && info->cbSize == 48) info->hbmpItem = it.bmpItem;
    return true;
}

bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info) {
    if (!validSize(info.cbSize)) return false;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, item, byPosition);
    if (!f.menu) return false;
    Item updated = f.menu->items[f.index];
    if (!applyInfo(t, menu, updated, info)) return false;
    f.menu->items[f.index] = std::move(updated);
    return true;
}

bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info) {
    if (!validSize(info.cbSize)) return false;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    MenuObject* m = findMenu(t, menu);
    if (!m) return false;
    Item fresh;
    if (!applyInfo(t, menu, fresh, info)) return false;
    Found f = findItem(t, menu, item, byPosition);
    if (!f.menu) {
        if (!byPosition) return false;
        m->items.push_back(std::move(fresh));
        return true;
    }
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index),
                         std::move(fresh));
    return true;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, item, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) return MENU_FAILED;
    Item& it = f.menu->items[f.index];
    DWORD previous = it.state & MF_CHECKED;
    it.state = (it.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Found f = findItem(t, menu, item, (flags & MF_BYPOSITION) != 0);
    if (!f.menu) return MENU_FAILED;
    Item& it = f.menu->items[f.index];
    UINT previous = it.state & (MF_GRAYED | MF_DISABLED);
    it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

#ifdef VLK_TESTING
int testing::LiveMenuCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.menus.size());
}
#endif

}  // namespace platform::win
