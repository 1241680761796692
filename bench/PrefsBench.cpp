// Cost of the durable prefs store's frame: a batch of writes and the commit at the frame's end.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"

namespace fizz {
namespace {

namespace fs = std::filesystem;

// A frame writes state.range(0) values (ints, floats and strings in turn), then commits.
void BM_PrefsFrameCommit(benchmark::State& state) {
    std::string dir = (fs::temp_directory_path() / "fizz-prefs-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(fmt::format("BurgerProcessorLevel{}", i));
    const std::string name = "Fizz burger";
    {
        Console console;
        SqlitePrefsStore store((fs::path(dir) / "prefs.sqlite").string(), console);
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
    fs::remove_all(dir);
}
BENCHMARK(BM_PrefsFrameCommit)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fizz
