#pragma once
// A list box on one of the library's forms as its code and late-bound
// callers use it: Clear, AddItem, ItemData, NewIndex, ListCount and List,
// over a list box window of the window core.
#include <optional>

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/win/Types.h"

namespace vlkGen {

using platform::Long;
using platform::Text;

class ListBoxControl : public platform::com::Object {
public:
    // The list box is made when the control is first used, as a child of
    // parent, sorted when asked.
    ListBoxControl(platform::win::HWND parent, bool sorted);
    ~ListBoxControl() override;

    void Clear();
    // Without an index a sorted list puts the item in its place, an unsorted
    // one at the end; NewIndex tells where it went.
    void AddItem(const Text& item, std::optional<Long> index = std::nullopt);
    // 381 for an index that holds no item.
    Long ItemData(Long index);
    void ItemData(Long index, Long value);
    Long NewIndex() const { return newIndex_; }
    Long ListCount();
    // The index ListCount gives the empty text; other indices without an
    // item raise 381.
    Text List(Long index);

    platform::win::HWND hWnd();

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return u"ListBox"; }

private:
    platform::win::HWND parent_;
    bool sorted_;
    platform::win::HWND hwnd_ = 0;
    Long newIndex_ = -1;
};

}  // namespace vlkGen
