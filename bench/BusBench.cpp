// Cost of the bus's steady work: a raise reaching many listeners, and a listener that subscribes,
// hears a raise and ends its subscriptions again (as a customer does at every station), with the
// heap allocations each makes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCount.h"
#include "game/core/CallbackList.h"
#include "game/core/Subscriptions.h"

namespace fizz {
namespace {

struct Listener {
    uint64_t heard = 0;
    Subscriptions subscriptions;
    void Hear() { ++heard; }
};

// One iteration: one raise to state.range(0) listeners.
void BM_BusRaise(benchmark::State& state) {
    CallbackList<> list;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < state.range(0); ++i) {
        listeners.push_back(std::make_unique<Listener>());
        listeners.back()->subscriptions.Add(list, listeners.back().get(), &Listener::Hear);
    }
    list.Raise();
    const uint64_t before = bench::AllocationsSoFar();
    for (auto _ : state) list.Raise();
    state.counters["allocs_per_raise"] =
        static_cast<double>(bench::AllocationsSoFar() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration: a listener subscribes among state.range(0) others, the list is raised, and the
// listener's handler ends its own subscriptions during that raise.
void BM_BusSubscribeRaiseEnd(benchmark::State& state) {
    CallbackList<> list;
    std::vector<std::unique_ptr<Listener>> others;
    for (int i = 0; i < state.range(0); ++i) {
        others.push_back(std::make_unique<Listener>());
        others.back()->subscriptions.Add(list, others.back().get(), &Listener::Hear);
    }
    struct Leaver {
        Subscriptions subscriptions;
        void Hear() { subscriptions.Clear(); }
    } leaver;
    auto cycle = [&] {
        leaver.subscriptions.Add(list, &leaver, &Leaver::Hear);
        list.Raise();
    };
    cycle();  // the lists reach their size
    const uint64_t before = bench::AllocationsSoFar();
    for (auto _ : state) cycle();
    state.counters["allocs_per_cycle"] =
        static_cast<double>(bench::AllocationsSoFar() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BusRaise)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BusSubscribeRaiseEnd)->Arg(1)->Arg(10);

}  // namespace
}  // namespace fizz
