#pragma once
// OTA_MENU: owner-drawn popup menus. The menu measures and draws its items
// itself and, while it is shown, answers the owner window's menu messages.
#include <memory>

#include "platform/com/Events.h"
#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace platform::win {
struct DRAWITEMSTRUCT;
}

namespace vlkGen {

// The menu's events; they come while ShowPopupMenu has not yet returned.
// By-reference arguments carry the handler's answer back.
class __kefMenu {
public:
    virtual ~__kefMenu() = default;
    // pKey, pChecked and ItemData are the item's own stored values.
    virtual void Click(Long /*ItemNumber*/, Text& /*pKey*/, bool& /*pChecked*/, Long& /*ItemData*/) {}
    virtual void ItemHighlight(Long& /*ItemNumber*/, bool& /*bEnabled*/, bool& /*bSeparator*/) {}
    virtual void MenuExit() {}
    virtual void InitPopupMenu(Long& /*ParentItemNumber*/) {}
    // The menu draws the item itself only when bDoDefault comes back true,
    // then within the rectangle as the handler left it.
    virtual void DrawItem(Long /*HDC*/, Long /*lMenuIndex*/, Long& /*lLeft*/, Long& /*lTop*/, Long& /*lRight*/,
                          Long& /*lBottom*/, bool /*bSelected*/, bool /*bChecked*/, bool /*bDisabled*/,
                          bool& /*bDoDefault*/) {}
    virtual void MeasureItem(Long /*lMenuIndex*/, Long& /*lWidth*/, Long& /*lHeight*/) {}
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefMenu : public platform::com::Object, public ISubclass {
public:
    static constexpr platform::TextView ClassName = u"kefMenu";

    kefMenu();
    ~kefMenu() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant HeaderStyle(Args args = {});
    void let_HeaderStyle(Args args);
    Variant Count(Args args = {});
    Variant HighlightCheckedItems(Args args = {});
    void let_HighlightCheckedItems(Args args);
    Variant ShowSubMenu(Args args = {});
    Variant Tag(Args args = {});
    void let_Tag(Args args);
    Variant Store(Args args = {});
    Variant Restore(Args args = {});
    Variant hWndOwner(Args args = {});
    void let_hWndOwner(Args args);
    void let_ImageList(Args args);
    Variant AddItem(Args args = {});
    Variant IndexForKey(Args args = {});
    Variant ItemKey(Args args = {});
    void let_ItemKey(Args args);
    Variant ItemData(Args args = {});
    void let_ItemData(Args args);
    void let_ItemIcon(Args args);
    Variant ItemIcon(Args args = {});
    Variant Checked(Args args = {});
    void let_Checked(Args args);
    Variant Enabled(Args args = {});
    void let_Enabled(Args args);
    Variant Caption(Args args = {});
    void let_Caption(Args args);
    Variant Header(Args args = {});
    void let_Header(Args args);
    Variant OwnerDraw(Args args = {});
    void let_OwnerDraw(Args args);
    Variant Default(Args args = {});
    void let_Default(Args args);
    Variant Clear(Args args = {});
    Variant ShowPopupMenu(Args args = {});
    Variant hMenu(Args args = {});
    void let_TickIconIndex(Args args);
    Variant TickIconIndex(Args args = {});
    Variant MenuItemHeight(Args args = {});
    Variant MenuItemWidth(Args args = {});
    Text ClassVersion() const;

    platform::win::LRESULT WindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                      platform::win::LPARAM lParam) override;

    platform::com::EventSource<__kefMenu>& events() { return events_; }
    Text typeName() const override { return Text(ClassName); }

    struct State;

private:
    Long indexOf(const Variant& v) const;  // number, or key looked up
    Long newItemId();
    void createMenuItem(Long index);
    void setItemState(Long index, unsigned set, unsigned clear);
    void rebuildItem(Long index);
    Long addItem(const Text& caption, const Text& help, Long data, const Variant& parent, Long icon,
                 bool checked, bool enabled, const Text& key);
    void clear();

    // Measuring and drawing.
    void refreshMenuMetrics();
    void releaseMeasuringContext();
    void measureMenuItem(Long id, Long& width, Long& height);
    void drawMenuItem(const platform::win::DRAWITEMSTRUCT& dis);

    // Tracking.
    Long showPopupMenu(Long left, Long top, Long exLeft, Long exTop, Long exRight, Long exBottom, bool keepLeft);
    void subclassOwner(Long window);
    void releaseOwner();
    void initPopupMenu(Long menu);
    Long findMnemonicItem(Long menu, Long charCode) const;
    void raiseClick(Long index);

    Text creator_;
    platform::com::EventSource<__kefMenu> events_;
    std::unique_ptr<State> s_;
};

}  // namespace vlkGen
