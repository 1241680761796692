// A save filled from the input, opened by the first restaurant and played for a few seconds by
// the autoplay bot (it buys whatever it can afford). The input is a list of six-byte records:
// what to write (an integer, a float, a text or a removal), which of the restaurant's saved keys,
// and four bytes of value, so the fuzzer spends its effort on values rather than on key names.
// A key is named by its number in the sorted list of the restaurant's keys (FIZZ_FUZZ_LIST_KEYS=1
// prints it); the regression entries of fuzz/corpus/save were written against that list.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/fizzwright/Autoplay.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesConfig.h"
#include "game/GameTypes.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kRestaurant = 1;

std::unique_ptr<fizz::Runtime> MakeRuntime(std::shared_ptr<fizz::PrefsStore> store) {
    fizz::RuntimeOptions options;
    options.contentRoot = FIZZ_CONTENT_DIR;
    options.registerTypes = fizz::RegisterGameTypes;
    options.prefs = std::move(store);
    options.clock = std::make_shared<fizz::ManualClock>();
    auto runtime = std::make_unique<fizz::Runtime>(options);
    // The content itself must load, whatever the save holds: otherwise say why and stop.
    auto lines = std::make_shared<fizz::CaptureSink>();
    runtime->console().AddSink(lines);
    const auto fail = [&] {
        for (const std::string& line : lines->lines) std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "fuzz_save: the first restaurant of %s does not load\n", FIZZ_CONTENT_DIR);
        std::abort();
    };
    if (!runtime->LoadGameConfig()) fail();
    // The outside services as simulate installs them: in memory, nothing written.
    fizz::ServicesConfig config = fizz::ParseServicesConfig(runtime->config().services, runtime->console(),
                                                            [](const char*) { return std::optional<std::string>(); });
    config.productAnalyticsLog.clear();
    config.notificationSchedule.clear();
    fizz::Runtime* rt = runtime.get();
    fizz::WallClock clock = [rt] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(rt->clock().NowUtcSeconds()));
    };
    fizz::Services::Install(*runtime, fizz::Services::CreateLocal(config, fizz::ServiceFolders{{}, runtime->contentRoot()},
                                                                  runtime->console(), clock));
    if (!runtime->LoadScene(kRestaurant)) fail();
    runtime->console().RemoveSink(lines);
    return runtime;
}

// Every key the restaurant reads or writes: those a short run of a fresh game writes, and the
// ones read before they are ever written.
const std::vector<std::string>& SavedKeys() {
    static const std::vector<std::string> keys = [] {
        auto store = std::make_shared<fizz::MemoryPrefsStore>();
        {
            auto runtime = MakeRuntime(store);
            for (int i = 0; i < 120; ++i) runtime->Frame(kStep);
        }
        std::set<std::string> names = {"TutorialProgress1", "SpeedWorkerAI1", "SpeedCustomerAI1"};
        for (const auto& [key, value] : store->Values()) names.insert(key);
        return std::vector<std::string>(names.begin(), names.end());
    }();
    return keys;
}

void Fill(fizz::PrefsStore& store, const uint8_t* data, size_t size) {
    const std::vector<std::string>& keys = SavedKeys();
    for (size_t at = 0; at + 6 <= size; at += 6) {
        const std::string& key = keys[data[at + 1] % keys.size()];
        int32_t asInt = 0;
        float asFloat = 0.0f;
        std::memcpy(&asInt, data + at + 2, 4);
        std::memcpy(&asFloat, data + at + 2, 4);
        switch (data[at] % 4) {
            case 0: store.SetInt(key, asInt); break;
            case 1: store.SetFloat(key, asFloat); break;
            case 2: store.SetString(key, std::string(reinterpret_cast<const char*>(data + at + 2), 4)); break;
            default: store.DeleteKey(key); break;
        }
    }
}

}  // namespace

// FIZZ_FUZZ_LIST_KEYS=1 prints the key numbers, for writing regression entries by hand.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("FIZZ_FUZZ_LIST_KEYS")) {
        const std::vector<std::string>& keys = SavedKeys();
        for (size_t i = 0; i < keys.size(); ++i) std::printf("%zu %s\n", i, keys[i].c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto store = std::make_shared<fizz::MemoryPrefsStore>();
    Fill(*store, data, size);
    auto runtime = MakeRuntime(store);
    fizz::Autoplay autoplay;
    for (int i = 0; i < 240; ++i) {
        runtime->Frame(kStep);
        autoplay.Frame(*runtime);
    }
    return 0;
}
