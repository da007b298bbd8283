#pragma once
// The pictogram list of the page's product: one entry per pictogram with
// its picture address (a web address or a file path), its ticked flag and
// the server's media id. The editor control makes one on first use and
// keeps it as long as it lives; an index outside the list reads as empty
// or false and is ignored on writing.
#include <vector>

#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class VLKCELLED_API __clsPictograms {
public:
    virtual ~__clsPictograms();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API clsPictograms : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"clsPictograms";

    clsPictograms();
    ~clsPictograms() override;

    platform::Integer Count() const;
    Text Picture(platform::Integer Index) const;
    void Picture(platform::Integer Index, const Text& value);
    bool Selected(platform::Integer Index) const;
    void Selected(platform::Integer Index, bool value);
    Text MediaID(platform::Integer Index) const;
    void MediaID(platform::Integer Index, const Text& value);
    void AddPictogram(const Text& iPath, bool iSelected, const Text& iMediaID);
    // Empties the list; the EAN stays.
    void Clear();
    Text EAN() const { return ean_; }
    void EAN(const Text& value) { ean_ = value; }
    // The address of the ticked entry of that rank among the ticked ones
    // (0: the first ticked in list order); empty when there is none.
    Text SelectedPicture(platform::Integer Index) const;
    // The first entry whose address equals iPicture in any case; -1: none.
    platform::Integer PictogramByPicture(const Text& iPicture) const;
    void SwapPictograms(platform::Integer iSource, platform::Integer iTarget);
    // Position i (below lNumPicts) takes the old entry iOrder[i] when that
    // is a valid entry not placed yet (ticked with iSelected, else with its
    // own flag); every other position takes the next entry not placed yet,
    // in the old order, with its own flag.
    void Reorder(Long lNumPicts, const std::vector<platform::Integer>& iOrder, bool iSelected);
    // Moves entry iSource to position iTarget; the entries between close up.
    void InsertInFront(platform::Integer iSource, platform::Integer iTarget);

    platform::com::EventSource<__clsPictograms>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    struct Entry {
        Text picture;
        bool selected = false;
        Text mediaID;
    };
    bool valid(platform::Integer index) const { return index >= 0 && size_t(index) < entries_.size(); }

    std::vector<Entry> entries_;
    Text ean_ = u"0";
    platform::com::EventSource<__clsPictograms> events_;
};

}  // namespace vlkCellEd
