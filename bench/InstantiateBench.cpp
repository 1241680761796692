// Cost of copying a template at run time: one customer (content/templates/customer.json) and a
// stand's pool of 100 made in one frame, as a stand does when it comes on, in the first restaurant.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/counting/AllocationCount.h"
#include "tests/support/ShippedRuntime.h"

namespace fizz {
namespace {

struct CustomerCopies {
    CustomerCopies() : rt(test::ShippedRuntime()) {
        nlohmann::json scene = test::FirstRestaurantScene();
        if (rt && !scene.is_discarded() && rt->LoadSceneFromJson(scene, "restaurant1", nullptr, 1)) {
            rt->Frame(1.0f / 60.0f);
            customer = rt->activeScene()->FindTemplate("customer");
        }
    }
    // A copy put away at once, as a stand's pool keeps it until it calls the customer in.
    bool MakeOne() {
        GameObject* copy = rt->Instantiate(*customer);
        if (!copy) return false;
        copy->SetActive(false);
        made.push_back(copy);
        return true;
    }
    // Destroys what was made (outside the measured time), so the scene stays the same size.
    void Clear() {
        for (GameObject* o : made) o->Destroy();
        made.clear();
        rt->Frame(1.0f / 60.0f);
    }
    std::unique_ptr<Runtime> rt;
    const Template* customer = nullptr;
    std::vector<GameObject*> made;
};

void BM_InstantiateCustomer(benchmark::State& state) {
    CustomerCopies c;
    if (!c.customer) {
        state.SkipWithError("the first restaurant has no customer template");
        return;
    }
    c.MakeOne();  // the first copy reads the template
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = AllocationCount();
        if (!c.MakeOne()) {
            state.SkipWithError("the customer template does not build");
            return;
        }
        allocs += AllocationCount() - before;
        if (c.made.size() >= 100) {
            state.PauseTiming();
            c.Clear();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_copy"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InstantiateCustomer)->Unit(benchmark::kMicrosecond);

// A stand's pool: 100 customers in one frame, the first copy of the template among them. The
// restaurant's first frame has reserved its stands' storage, as in play; allocs_per_copy counts
// what still goes to the heap.
void BM_PoolOfCustomers(benchmark::State& state) {
    uint64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<CustomerCopies>();
        if (!c->customer) {
            state.SkipWithError("the first restaurant has no customer template");
            return;
        }
        const uint64_t before = AllocationCount();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) c->MakeOne();
        state.PauseTiming();
        allocs += AllocationCount() - before;
        c.reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_copy"] = static_cast<double>(allocs) / (100.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PoolOfCustomers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fizz
