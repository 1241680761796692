// fizzwright simulate: runs one scene headless with the fixed step for a span of game time and
// reports what happened.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Arguments.h"
#include "Autoplay.h"
#include "Commands.h"
#include "StreamSink.h"
#include "TemporaryStore.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesConfig.h"
#include "game/GameReport.h"
#include "game/GameTypes.h"

namespace fizz::cli {

namespace {
constexpr float kStep = 1.0f / 60.0f;

}  // namespace

namespace {

// The outside services as the game configures them, dated by the simulated clock and kept in
// memory: a simulation leaves no analytics log or notification schedule behind.
void InstallServicesInMemory(Runtime& runtime) {
    ServicesConfig config = ParseServicesConfig(runtime.config().services, runtime.console());
    config.productAnalyticsLog.clear();
    config.notificationSchedule.clear();
    Runtime* rt = &runtime;
    WallClock clock = [rt] { return std::chrono::system_clock::time_point(std::chrono::seconds(rt->clock().NowUtcSeconds())); };
    Services::Install(runtime, Services::CreateLocal(config, ServiceFolders{{}, runtime.contentRoot()}, runtime.console(), clock));
}

}  // namespace

int Simulate(const std::vector<std::string>& argList, const Output& io) {
    Arguments args = ParseArguments(argList, {"--scene", "--seconds", "--seed", "--save", "--game"}, {"--fresh", "--json", "--autoplay"});
    long long sceneIndex = -1, seed = 0;
    double seconds = -1.0;
    if (args.error.empty() && (!args.Value("--scene") || !args.Value("--seconds")))
        args.error = "--scene and --seconds are required";
    if (args.error.empty()) {
        args.ReadInt("--scene", sceneIndex, 0, 1000000) && args.ReadDouble("--seconds", seconds, 0.0, 1.0e7) &&
            args.ReadInt("--seed", seed, 0, INT64_MAX);
    }
    if (args.error.empty() && args.Has("--fresh") && args.Value("--save") && std::filesystem::exists(*args.Value("--save")))
        args.error = "--fresh with --save needs a FILE that does not exist yet (it would be overwritten)";
    if (!args.error.empty()) {
        std::fprintf(io.err, "fizzwright simulate: %s\n", args.error.c_str());
        PrintUsage(io.err);
        return 2;
    }

    auto sink = std::make_shared<StreamSink>(io.out);
    Console storeConsole;
    storeConsole.AddSink(sink);
    std::string storePath;
    TemporaryStore temporary;  // declared before the store: removed after it closes
    if (auto save = args.Value("--save")) {
        storePath = *save;
    } else if (args.Has("--fresh")) {
        storePath = MakeTemporaryStorePath("fizzwright-sim");
        if (storePath.empty()) {
            std::fprintf(io.err, "fizzwright simulate: no temporary file could be made for the store\n");
            return 1;
        }
        temporary.path = storePath;
    } else {
        storePath = DefaultPrefsPath();
    }
    auto store = std::make_shared<SqlitePrefsStore>(storePath, storeConsole);

    RuntimeOptions options;
    options.contentRoot = ContentRootFor(args, options.gameFile);
    options.registerTypes = RegisterGameTypes;
    options.prefs = store;
    options.seed = static_cast<uint64_t>(seed);
    auto clock = std::make_shared<ManualClock>(SystemClock().NowUtcSeconds());
    options.clock = clock;
    {
        Runtime runtime(options);
        runtime.console().AddSink(sink);
        if (!runtime.LoadGameConfig()) return 1;
        InstallServicesInMemory(runtime);
        if (sceneIndex >= runtime.sceneCount()) {
            std::fprintf(io.err, "fizzwright simulate: scene %lld is not in the scene list (0 to %d)\n", sceneIndex,
                         runtime.sceneCount() - 1);
            return 2;
        }
        if (!runtime.LoadScene(static_cast<int>(sceneIndex))) return 1;
        const bool autoplayOn = args.Has("--autoplay");
        Autoplay autoplay;
        auto frames = static_cast<long long>(std::llround(seconds / kStep));
        auto start = std::chrono::steady_clock::now();
        for (long long f = 0; f < frames; ++f) {
            clock->Advance(kStep);
            runtime.Frame(kStep);
            if (autoplayOn) autoplay.Frame(runtime);
        }
        auto wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        nlohmann::json report = nlohmann::json::object();
        report["scene"] = sceneIndex;
        report["seconds"] = seconds;
        report["frames"] = frames;
        report["wall_ms"] = std::round(wallMs * 10.0) / 10.0;
        AddGameReport(runtime, report);
        runtime.Shutdown();

        std::fprintf(io.out, "Simulated scene %lld (%s) for %g s of game time: %lld frames in %.1f ms (%.0fx real time)\n",
                    sceneIndex, runtime.config().scenes[static_cast<size_t>(sceneIndex)].c_str(), seconds, frames,
                    wallMs, wallMs > 0 ? seconds * 1000.0 / wallMs : 0.0);
        for (auto it = report.begin(); it != report.end(); ++it) {
            if (it.key() == "scene" || it.key() == "seconds" || it.key() == "frames" || it.key() == "wall_ms") continue;
            std::fprintf(io.out, "  %s: %s\n", it.key().c_str(), it.value().dump().c_str());
        }
        if (args.Has("--json")) std::fprintf(io.out, "%s\n", report.dump().c_str());
    }
    return 0;
}

}  // namespace fizz::cli
