// Cost of one runtime frame with many enabled behaviours doing trivial work, with and without a
// timed routine each, and how many heap allocations such a frame makes.
#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "engine/core/Runtime.h"
#include "engine/core/counting/AllocationCount.h"

// The benchmark binary links fizz_alloc_count, whose operator new counts every allocation.
uint64_t fizz::bench::AllocationsSoFar() { return fizz::AllocationCount(); }

namespace fizz {
namespace {

class Counter : public Behaviour {
public:
    uint64_t count = 0;

protected:
    void Update() override { ++count; }
};

Routine CountEachFrame(uint64_t* count) {
    for (;;) {
        co_await NextFrame();
        ++*count;
    }
}

// state.range(0) objects with one Counter each; with `routines`, each also runs a routine that
// wakes every frame. One iteration is one Frame of 1/60 s.
void RunFrames(benchmark::State& state, bool routines) {
    Runtime rt;
    if (!rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "bench")) {
        state.SkipWithError("the scene did not load");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* c = rt.activeScene()->CreateObject("counter").AddComponent<Counter>();
        if (routines) c->StartRoutine(CountEachFrame(&c->count));
    }
    for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60.0f);  // started hooks done, lists at their size

    const uint64_t before = AllocationCount();
    for (auto _ : state) rt.Frame(1.0f / 60.0f);
    const uint64_t made = AllocationCount() - before;

    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(made) / frames;
    state.counters["per_behaviour"] =
        benchmark::Counter(frames * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Frame(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameWithRoutines(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fizz
