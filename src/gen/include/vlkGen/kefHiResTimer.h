#pragma once
// Short times measured with the performance counter. Late-bound callers see
// only Creator; the timing members are for the library's own classes.
#include <cstdint>

#include "platform/com/Events.h"
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API __kefHiResTimer {
public:
    virtual ~__kefHiResTimer();
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefHiResTimer : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefHiResTimer";

    kefHiResTimer();

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }

    // The length of one count in seconds; -1 without a counter.
    void Resolution(double& result) const;
    void StartTimer();
    void StopTimer();
    // Seconds from the start count to the stop count (the count difference
    // divided by -1 without a counter).
    void ElapsedSeconds(double& result) const;
    // A 64-bit count from its halves: the low half unsigned, the high half
    // times 2^32.
    static double CounterToDouble(Long low, Long high);

    platform::com::EventSource<__kefHiResTimer>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    static double countToDouble(std::int64_t count);

    Text creator_;
    double frequency_ = -1;
    std::int64_t start_ = 0;
    std::int64_t stop_ = 0;
    platform::com::EventSource<__kefHiResTimer> events_;
};

}  // namespace vlkGen
