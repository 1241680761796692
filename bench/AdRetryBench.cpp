// The ad provider's failed loads and the ad layer's retries: a game offline (or without an ad
// key) asks again every minute for as long as it runs, so a retry must cost no allocation.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/counting/AllocationCount.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/NetworkReachability.h"

namespace fizz {
namespace {

// Longer than the short-string room, as real ad unit ids are.
const std::string kRetryBenchUnit = "rewarded-ad-unit-0123456789abcdef";

// One iteration: a load asked for and its failure delivered, as the ad layer's retry does it (the
// wait before retrying left out). With `keyed` the SDK is up and the network is down; without,
// the SDK never came up for want of a key.
void RunAdRetries(benchmark::State& state, bool keyed) {
    Console console;
    auto queue = std::make_shared<CallbackQueue>();
    LocalReachability network(NetworkReachability::NotReachable);
    LocalAdSettings settings;
    settings.loadFailureRate = 0.0;
    LocalAdMediation ads(settings, queue, SeededRandom(1), console, &network);
    if (keyed) ads.SetSdkKey(Secret(std::string(86, 'k')));
    ads.InitializeSdk();
    queue->Advance(settings.initDelaySeconds);
    int failures = 0;
    ads.rewarded.loadFailed.Add([&](const std::string&, const AdErrorInfo&) { ++failures; });
    auto retry = [&] {
        ads.LoadRewardedAd(kRetryBenchUnit);
        queue->Advance(settings.loadDelaySeconds);
    };
    for (int i = 0; i < 3; ++i) retry();  // the lists at their size
    const uint64_t before = AllocationCount();
    for (auto _ : state) retry();
    const auto retries = static_cast<double>(state.iterations());
    state.counters["allocs_per_retry"] = static_cast<double>(AllocationCount() - before) / retries;
    if (failures < 3) state.SkipWithError("the loads did not fail");
}

void BM_AdRetryOffline(benchmark::State& state) { RunAdRetries(state, true); }
void BM_AdRetryWithoutKey(benchmark::State& state) { RunAdRetries(state, false); }
BENCHMARK(BM_AdRetryOffline);
BENCHMARK(BM_AdRetryWithoutKey);

}  // namespace
}  // namespace fizz
