// Cost of the durable prefs store's frame: a batch of writes and the commit at the frame's end,
// and the worst frame of a long run (where the write-ahead log's checkpoints used to land).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Console.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

namespace fizz {
namespace {

namespace fs = std::filesystem;

struct BenchFolder {
    std::string dir = (fs::temp_directory_path() / "fizz-prefs-bench-XXXXXX").string();
    bool ok = mkdtemp(dir.data()) != nullptr;
    ~BenchFolder() {
        if (ok) fs::remove_all(dir);
    }
    std::string File() const { return (fs::path(dir) / "prefs.sqlite").string(); }
};

// A frame writes state.range(0) values (ints, floats and strings in turn), then commits.
void BM_PrefsFrameCommit(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.ok) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(fmt::format("BurgerProcessorLevel{}", i));
    const std::string name = "Fizz burger";
    Console console;
    SqlitePrefsStore store(folder.File(), console);
    if (!store.IsDurable()) state.SkipWithError("the store is not durable");
    int32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < count; ++i) {
            switch (i % 3) {
                case 0:
                    store.SetInt(keys[i], frame + i);
                    break;
                case 1:
                    store.SetFloat(keys[i], static_cast<float>(frame) * 1.2f);
                    break;
                default:
                    store.SetString(keys[i], name);
                    break;
            }
        }
        store.Commit();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PrefsFrameCommit)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Play as the first restaurant saves: the balance and a few track values change every frame, for
// 6,000 frames 3 ms apart (a commit writes about one page, so the log passes its checkpoint size
// of 1,000 pages six times). The counters give the worst frame, the 99.9th percentile, the
// frames over 1 ms and the log's size at the end (it must not grow without bound).
void BM_PrefsLongPlayWorstFrame(benchmark::State& state) {
    constexpr int kFrames = 6000;
    for (auto _ : state) {
        state.PauseTiming();
        BenchFolder folder;
        Console console;
        auto store = std::make_unique<SqlitePrefsStore>(folder.File(), console);
        for (int i = 0; i < 200; ++i) store->SetInt(fmt::format("Unlocker{}", i), i);
        store->Commit();
        std::vector<double> costs;
        costs.reserve(kFrames);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            store->SetFloat("MoneyReal1", static_cast<float>(frame) * 3.0f);
            if (frame % 7 == 0) store->SetInt("BurgerProcessorLevel1", frame / 7);
            if (frame % 11 == 0) store->SetFloat("BurgerProcessorUpgradePrice1", static_cast<float>(frame));
            store->Commit();
            costs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            std::this_thread::sleep_until(start + std::chrono::milliseconds(3));
        }
        state.PauseTiming();
        std::error_code ec;
        const auto wal = fs::file_size(folder.File() + "-wal", ec);
        state.counters["wal_kb"] = ec ? 0.0 : static_cast<double>(wal) / 1024.0;
        store.reset();
        std::sort(costs.begin(), costs.end());
        state.counters["max_us"] = costs.back();
        state.counters["p999_us"] = costs[static_cast<size_t>(kFrames * 0.999)];
        state.counters["p50_us"] = costs[kFrames / 2];
        state.counters["over_1ms"] =
            static_cast<double>(costs.end() - std::upper_bound(costs.begin(), costs.end(), 1000.0));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrefsLongPlayWorstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fizz
