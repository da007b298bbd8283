/*
 * Answers kefMenu's class version from the shared constant and passes the calls on items, their
 * properties and the popup to unfinishedMember together with the class name. Properties are split
 * into a plain function that returns a Variant and a let_ function that returns nothing. No member
 * defined here reads or changes state of the object.
 */
#include "vlkGen/kefMenu.h"

namespace vlkGen {

kefMenu::kefMenu() = default;
kefMenu::~kefMenu() = default;

// Taken from StdClassVersion, so changing that constant changes the answer here and in the other
// classes that use it.
Text kefMenu::ClassVersion() const { return Text(StdClassVersion); }

Variant kefMenu::HeaderStyle(Args) { unfinishedMember(ClassName); }
void kefMenu::let_HeaderStyle(Args) { unfinishedMember(ClassName); }
// Has no let_ twin in this file, and neither have hMenu, MenuItemHeight and MenuItemWidth.
Variant kefMenu::Count(Args) { unfinishedMember(ClassName); }
Variant kefMenu::HighlightCheckedItems(Args) { unfinishedMember(ClassName); }
void kefMenu::let_HighlightCheckedItems(Args) { unfinishedMember(ClassName); }
Variant kefMenu::ShowSubMenu(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Tag(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Tag(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Store(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Restore(Args) { unfinishedMember(ClassName); }
Variant kefMenu::hWndOwner(Args) { unfinishedMember(ClassName); }
void kefMenu::let_hWndOwner(Args) { unfinishedMember(ClassName); }
// The one let_ function here without a plain twin: an image list can be handed in but not asked
// for.
void kefMenu::let_ImageList(Args) { unfinishedMember(ClassName); }
Variant kefMenu::AddItem(Args) { unfinishedMember(ClassName); }
Variant kefMenu::IndexForKey(Args) { unfinishedMember(ClassName); }
Variant kefMenu::ItemKey(Args) { unfinishedMember(ClassName); }
void kefMenu::let_ItemKey(Args) { unfinishedMember(ClassName); }
Variant kefMenu::ItemData(Args) { unfinishedMember(ClassName); }
void kefMenu::let_ItemData(Args) { unfinishedMember(ClassName); }
void kefMenu::let_ItemIcon(Args) { unfinishedMember(ClassName); }
Variant kefMenu::ItemIcon(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Checked(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Checked(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Enabled(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Enabled(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Caption(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Caption(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Header(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Header(Args) { unfinishedMember(ClassName); }
Variant kefMenu::OwnerDraw(Args) { unfinishedMember(ClassName); }
void kefMenu::let_OwnerDraw(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Default(Args) { unfinishedMember(ClassName); }
void kefMenu::let_Default(Args) { unfinishedMember(ClassName); }
Variant kefMenu::Clear(Args) { unfinishedMember(ClassName); }
Variant kefMenu::ShowPopupMenu(Args) { unfinishedMember(ClassName); }
Variant kefMenu::hMenu(Args) { unfinishedMember(ClassName); }
void kefMenu::let_TickIconIndex(Args) { unfinishedMember(ClassName); }
Variant kefMenu::TickIconIndex(Args) { unfinishedMember(ClassName); }
Variant kefMenu::MenuItemHeight(Args) { unfinishedMember(ClassName); }
Variant kefMenu::MenuItemWidth(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
