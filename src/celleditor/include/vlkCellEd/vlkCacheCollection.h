#pragma once
// An ordered, keyed collection of time-stamped values with an optional entry
// limit and time-out. Keys are unique and compared without regard to case;
// re-adding a key moves its entry to the newest place. The editor keeps a
// label's script parameters in one, without limit or time-out.
#include <memory>
#include <vector>

#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace platform {
class Collection;
}

namespace vlkCellEd {

// One entry of the collection.
struct VLKCELLED_API CachedVariants {
    Variant CacheItem;
    Date TimeStamp;  // of the last add
    Text ItemName;   // the key
};

class VLKCELLED_API __vlkCacheCollection {
public:
    virtual ~__vlkCacheCollection();
    virtual void PleaseTerminate() {}
};

// The out flags of the lookups are only ever set (never cleared): the caller
// clears them first; null leaves a flag out. A lookup of an entry at or
// before iInvalidIfOlderThan, or timed out, removes it.
class VLKCELLED_API vlkCacheCollection : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"vlkCacheCollection";

    vlkCacheCollection();
    ~vlkCacheCollection() override;

    // -1: no limit. An add checks the limit before its entry goes in, so the
    // collection holds up to MaxEntries + 1 entries.
    Long MaxEntries() const { return maxEntries_; }
    void MaxEntries(Long value) { maxEntries_ = value; }
    void AddStringArray(const std::vector<Text>& iStringArray, const Text& iName);
    void AddLongArray(const std::vector<Long>& iLongArray, const Text& iName);
    // Whether a valid entry of that name exists; sets no flag, removes nothing.
    bool CacheHit(const Text& iName, bool* oNotValid = nullptr, bool* oTimedOut = nullptr,
                  Date iInvalidIfOlderThan = Date());
    // Removes every entry stamped at or before iOlderThan.
    void Clear(Date iOlderThan);
    Variant Item(const Text& iName, bool* oNotValid = nullptr, bool* oTimedOut = nullptr,
                 Date iInvalidIfOlderThan = Date());
    void Add(const Variant& iItem, const Text& iName);
    // The key of the entry at a 0-based index.
    Text ItemName(Long iIndex, bool* oNotValid = nullptr, bool* oTimedOut = nullptr,
                  Date iInvalidIfOlderThan = Date());
    // Item as an array; an empty value gives an empty array.
    std::vector<Text> ItemStringArray(const Text& iName, bool* oNotValid = nullptr, bool* oTimedOut = nullptr,
                                      Date iInvalidIfOlderThan = Date());
    std::vector<Long> ItemLongArray(const Text& iName, bool* oNotValid = nullptr, bool* oTimedOut = nullptr,
                                    Date iInvalidIfOlderThan = Date());
    // The number of entries minus 1.
    Long MaxIndex() const;
    // A missing name is ignored.
    void RemoveItem(const Text& iName);
    // 0: no time-out.
    void TimeoutSeconds(Long value);

    platform::com::EventSource<__vlkCacheCollection>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    struct Found;
    void privAddItem(Variant item, const Text& name);
    Found lookUp(const Variant& indexOrName, bool* oNotValid, bool* oTimedOut, Date iInvalidIfOlderThan);
    bool timedOut(Date stamp, Date now) const;

    std::shared_ptr<platform::Collection> entries_;
    Long maxEntries_ = -1;
    float timeout_ = 0;  // a fraction of a day
    platform::com::EventSource<__vlkCacheCollection> events_;
};

}  // namespace vlkCellEd
