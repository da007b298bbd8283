// Popup tracking with the scripted user: the owner's messages in the order
// of a classic menu loop, the choice by command or caption, and the answers
// without a choice.
#include <string>

#include "WinFixture.h"
#include "platform/win/Menu.h"

namespace {

using namespace wintest;
using platform::Text;

// Builds a small popup menu with one submenu, tracks it for an owner window, and compares the
// messages the owner received with an expected line of words. SetUp creates the menus and a
// handler that answers measuring; each tracking then leaves its traces in calls, measured_ and the
// list of shown dialogs. trail() turns calls into text, so a test must clear these records before
// each tracking it wants to judge alone. The scripted answer, when there is one, has to be set
// before TrackPopupMenuEx runs.
class MenuTrackTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        owner_ = topLevel();
        root_ = CreatePopupMenu();
        sub_ = CreatePopupMenu();
        ASSERT_TRUE(AppendMenu(sub_, MF_STRING, 20, u"&Deep"));
        ASSERT_TRUE(AppendMenu(sub_, MF_OWNERDRAW, 21, {}));
        // The order fixes positions the tests rely on: the separator counts too, so Sub sits at
        // position 4.
        ASSERT_TRUE(AppendMenu(root_, MF_STRING, 10, u"&Open"));
        ASSERT_TRUE(AppendMenu(root_, MF_OWNERDRAW, 15, {}));
        ASSERT_TRUE(AppendMenu(root_, MF_STRING | MF_GRAYED, 16, u"Gray"));
        ASSERT_TRUE(AppendMenu(root_, MF_SEPARATOR, 0, {}));
        ASSERT_TRUE(AppendMenu(root_, MF_POPUP, sub_, u"Sub"));
        handler = [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            // Everything but measuring is left unanswered here; the two owner-drawn items need a
            // size from the owner.
            if (m != WM_MEASUREITEM) return std::nullopt;
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            // A control type other than ODT_MENU leaves a question mark after the id, which fails
            // the comparison in the test.
            measured_ += std::to_string(mis->itemID) + (mis->CtlType == ODT_MENU ? " " : "? ");
            mis->itemWidth = 40;
            mis->itemHeight = 18;
            return 1;
        };
        ClearShownDialogs();
    }
    void TearDown() override {
        // sub_ hangs in root_ through MF_POPUP, and destroying a menu also destroys its submenus,
        // so it gets no call of its own.
        DestroyMenu(root_);
        ClearDialogScript();
        WinTest::TearDown();
    }

    // The menu messages the owner got, one word each.
    std::string trail() const {
        std::string out;
        for (const Call& c : calls) {
            // Other windows' messages are dropped, so the trail speaks for the owner alone.
            if (c.hwnd != owner_) continue;
            std::string word;
            const std::string lo = std::to_string(LOWORD(c.wParam));
            const std::string hi = std::to_string(HIWORD(c.wParam));
            const std::string menu = c.lParam == static_cast<LPARAM>(root_)  ? "root"
                                     : c.lParam == static_cast<LPARAM>(sub_) ? "sub"
                                                                             : std::to_string(c.lParam);
            switch (c.message) {
            case WM_ENTERMENULOOP: word = "enter"; break;
            case WM_INITMENU: word = c.wParam == root_ ? "init" : "init?"; break;
            case WM_INITMENUPOPUP:
                // The low word of lParam is the position of the item that opened the popup, 0 for
                // the root.
                word = std::string("popup:") + (c.wParam == root_ ? "root" : c.wParam == sub_ ? "sub" : "?") +
                       "@" + std::to_string(LOWORD(static_cast<WPARAM>(c.lParam)));
                break;
            case WM_MEASUREITEM: word = "measure"; break;
            case WM_MENUSELECT: word = "select:" + lo + "," + hi + "," + menu; break;
            case WM_EXITMENULOOP: word = "exit"; break;
            case WM_COMMAND: word = "command:" + lo; break;
            // This continues the outer loop, so messages outside the menu loop add no word.
            default: continue;
            }
            out += (out.empty() ? "" : " ") + word;
        }
        return out;
    }

    HWND owner_ = 0;
    HMENU root_ = 0;
    HMENU sub_ = 0;
    std::string measured_;
};

constexpr const char* kOpen = "enter init popup:root@0 measure";

TEST_F(MenuTrackTest, OwnerHearsTheMenuLoopInClassicOrder) {
    struct Case {
        const char* name;
        bool scripted;
        DialogAnswer answer;
        UINT flags;
        int result;
        std::string trail;
    };
    // A popup item is selected by position, a plain one by id: 4 with 144 (MF_POPUP 16 + MF_HILITE
    // 128), then 20 with 128.
    const std::string deep = std::string(kOpen) + " select:4,144,root popup:sub@4 measure select:20,128,sub";
    // With TPM_RETURNCMD the result is the chosen id, or 0 without a choice; without it the result
    // is 1 even when nothing was chosen, and only WM_COMMAND tells the difference. Flags 129 are
    // MF_HILITE 128 + MF_GRAYED 1: the disabled item is highlighted but sends no command. The
    // closing select has flags 65535 and menu 0.
    const Case cases[] = {
        {"by caption, returning the command", true, {0, u"Deep"}, TPM_RETURNCMD, 20,
         deep + " select:0,65535,0 exit"},
        {"by command, with WM_COMMAND", true, {20, {}}, 0, 1,
         deep + " select:0,65535,0 exit command:20"},
        {"unscripted closes without a choice", false, {}, TPM_RETURNCMD, 0,
         std::string(kOpen) + " select:0,65535,0 exit"},
        {"unscripted sends no command", false, {}, 0, 1, std::string(kOpen) + " select:0,65535,0 exit"},
        {"a disabled item is no choice", true, {16, {}}, 0, 1,
         std::string(kOpen) + " select:16,129,root select:0,65535,0 exit"},
        {"an unknown caption is no choice", true, {0, u"Nowhere"}, TPM_RETURNCMD, 0,
         std::string(kOpen) + " select:0,65535,0 exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        measured_.clear();
        ClearShownDialogs();
        // No script is cleared between rows, so the unscripted rows also need earlier answers to
        // be used up.
        if (c.scripted) ScriptDialogAnswer(u"PopupMenu", c.answer);
        TPMPARAMS params;
        EXPECT_EQ(TrackPopupMenuEx(root_, c.flags, 10, 10, owner_, &params), c.result);
        EXPECT_EQ(trail(), c.trail);
        // Item 21 is measured only when its submenu opens, and item 15 anew on every tracking.
        EXPECT_EQ(measured_, c.trail.find("sub@") != std::string::npos ? "15 21 " : "15 ");
        const auto shown = ShownDialogs();
        // Stops before shown[0] could be read from an empty list.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.kind, u"PopupMenu");
        EXPECT_EQ(shown[0].request.owner, owner_);
        EXPECT_EQ(shown[0].scripted, c.scripted);
    }
}

// Each call has a single bad argument: a wrong structure size, a destroyed menu, a window handle
// that was never given out. All must fail before the first message or dialog.
TEST_F(MenuTrackTest, BadArgumentsTrackNothing) {
    TPMPARAMS wrongSize;
    wrongSize.cbSize = 24;
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    calls.clear();
    EXPECT_EQ(TrackPopupMenuEx(root_, TPM_RETURNCMD, 0, 0, owner_, &wrongSize), 0);
    EXPECT_EQ(TrackPopupMenuEx(gone, TPM_RETURNCMD, 0, 0, owner_, nullptr), 0);
    EXPECT_EQ(TrackPopupMenuEx(root_, TPM_RETURNCMD, 0, 0, owner_ + 999, nullptr), 0);
    EXPECT_EQ(trail(), "");
    EXPECT_TRUE(ShownDialogs().empty());
}

TEST_F(MenuTrackTest, MenuBarsBelongToWindowsThatAreNotChildren) {
    const HMENU bar = CreateMenu();
    const HWND kid = child(owner_, 7);
    EXPECT_EQ(GetMenu(owner_), 0u);
    EXPECT_TRUE(SetMenu(owner_, bar));
    EXPECT_EQ(GetMenu(owner_), bar);
    // A child window's menu slot holds its id, so a menu stored there would overwrite the 7.
    EXPECT_FALSE(SetMenu(kid, bar)) << "a child keeps its id";
    EXPECT_EQ(GetWindowLongPtr(kid, GWL_ID), 7);
    EXPECT_EQ(GetMenu(kid), 0u);
    EXPECT_FALSE(SetMenu(owner_, bar + 5555)) << "a forged menu";
    // The refused call must leave the earlier bar in place.
    EXPECT_EQ(GetMenu(owner_), bar);
    DestroyMenu(bar);
    EXPECT_EQ(GetMenu(owner_), 0u) << "a destroyed menu";
    // Taking the menu away succeeds even when the window no longer has one.
    EXPECT_TRUE(SetMenu(owner_, 0));
}

}  // namespace
