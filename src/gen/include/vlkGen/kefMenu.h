#pragma once
// OTA_MENU: owner-drawn popup menus.
// Members that are not built yet keep their place and raise 9999.
#include <memory>

#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefMenu : public platform::com::Object {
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

    Text typeName() const override { return Text(ClassName); }

private:
    struct State;
    Long indexOf(const Variant& v) const;  // number, or key looked up
    Long newItemId();
    void createMenuItem(Long index);
    void setItemState(Long index, unsigned set, unsigned clear);
    void rebuildItem(Long index);
    Long addItem(const Text& caption, const Text& help, Long data, const Variant& parent, Long icon,
                 bool checked, bool enabled, const Text& key);
    void clear();

    Text creator_;
    std::unique_ptr<State> s_;
};

}  // namespace vlkGen
