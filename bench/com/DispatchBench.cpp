// A late-bound call by name against the direct virtual call it stands for:
// the difference is the name lookup and the argument conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/com/Dispatch.h"

namespace {

using namespace platform;
using namespace platform::com;

class IAdder {
public:
    virtual ~IAdder() = default;
    virtual Long Add(Long a, Long b) = 0;
};

class Adder : public Object, public IAdder {
public:
    Long Add(Long a, Long b) override { return a + b; }

    const DispatchTable* dispatchTable() const noexcept override {
        static const DispatchTable table = dispatchTableOf<Adder>(u"Adder", {
            {u"Reset", VbMethod, [](Adder&) {}},
            {u"Total", VbGet, [](Adder&) { return Long(0); }},
            {u"Name", VbGet, [](Adder&) { return Text(u"Adder"); }},
            {u"Add", VbMethod, [](Adder& s, Args a) { return s.Add(a[0].toLong(), a[1].toLong()); }, 2},
            {u"AddOptional", VbMethod, [](Adder& s, Args a) { return s.Add(a[0].toLong(), a[1].toLong()); }, 1, {Long(1)}},
        });
        return &table;
    }
};

void DirectVirtualCall(benchmark::State& state) {
    std::shared_ptr<IAdder> adder = std::make_shared<Adder>();
    benchmark::DoNotOptimize(adder);  // keeps the call virtual: the type is no longer known
    Long a = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a = adder->Add(a, 1) & 0xFFFF);
    }
}
BENCHMARK(DirectVirtualCall);

void LateBoundCall(benchmark::State& state) {
    ObjectRef adder = std::make_shared<Adder>();
    std::vector<Variant> args{Variant(Long(1)), Variant(Long(1))};
    for (auto _ : state) {
        Variant r = invoke(adder, u"add", VbMethod, args);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(LateBoundCall);

// Leaving out an optional argument makes the call fill a copy of the
// arguments: the slow path.
void LateBoundCallWithDefault(benchmark::State& state) {
    ObjectRef adder = std::make_shared<Adder>();
    std::vector<Variant> args{Variant(Long(1))};
    for (auto _ : state) {
        Variant r = invoke(adder, u"AddOptional", VbMethod, args);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(LateBoundCallWithDefault);

}  // namespace
