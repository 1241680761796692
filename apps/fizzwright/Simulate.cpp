// fizzwright simulate: runs one scene headless with the fixed step for a span of game time and
// reports what happened.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "AdBot.h"
#include "Autoplay.h"
#include "ChainLog.h"
#include "Commands.h"
#include "StreamSink.h"
#include "apps/common/Arguments.h"
#include "apps/common/ProgressBar.h"
#include "apps/common/RunSetup.h"
#include "engine/core/FrameCosts.h"
#include "engine/core/Runtime.h"
#include "game/GameReport.h"

namespace fizz::cli {

namespace {
// Every frame advances the game by this same amount, so the frame number alone gives the game
// time. As a float it lies a hair above one sixtieth.
constexpr float kStep = 1.0f / 60.0f;

}  // namespace

// Each stage of reading the options runs only while args.error is empty, so the first problem
// found is the one reported. Bad arguments return kExitBadArguments, a run that does not open
// returns its own code, and a CSV failure returns 1.
int Simulate(const std::vector<std::string>& argList, const Output& io) {
    app::Arguments args = app::ParseArguments(argList, {"--scene", "--seconds", "--seed", "--save", "--game", "--frame-times", "--ads"},
                                              {"--fresh", "--user-save", "--json", "--autoplay"});
    long long sceneIndex = 0, seed = 0;  // the loading scene, as the game starts
    double seconds = -1.0;
    app::RunSettings settings;
    AdBot::Mode adMode = AdBot::Mode::None;
    if (args.error.empty() && !args.Value("--seconds")) args.error = "--seconds is required";
    if (args.error.empty()) {
        // The && chain stops at the first read that returns false. Its result is dropped because
        // args.error is tested below.
        args.ReadInt("--scene", sceneIndex, 0, 1000000) &&
            args.ReadDouble("--seconds", seconds, 0.0, 1.0e7) && args.ReadInt("--seed", seed, 0, INT64_MAX) &&
            args.ReadPath("--game", settings.game) &&
            // A simulation plays on a store of its own unless told otherwise: the player's save is
            // never moved on by a tool run.
            app::ReadStoreChoice(args, app::StoreChoice::Kind::Temporary, settings.store);
    }
    if (args.error.empty()) {
        if (auto ads = args.Value("--ads")) {
            if (auto mode = AdBot::ParseMode(*ads)) adMode = *mode;
            else args.error = "--ads must be watch, skip or none, not \"" + *ads + "\"";
        }
    }
    if (!args.error.empty()) {
        std::fprintf(io.err, "fizzwright simulate: %s\n", args.error.c_str());
        PrintUsage(io.err);
        return app::kExitBadArguments;
    }

    settings.services = app::ServicesChoice::InMemory;
    // The cast keeps the value, as the seed was read with a lower bound of 0.
    settings.seed = static_cast<uint64_t>(seed);
    settings.manualClock = true;
    settings.developerMode = true;  // the simulator is a developer's tool
    settings.scene = static_cast<int>(sceneIndex);
    // Console lines and the report share io.out, while errors and the progress bar go to io.err.
    settings.sinks.push_back(std::make_shared<StreamSink>(io.out));
    std::string csvError;
    {
        app::RunError error;
        std::unique_ptr<app::Run> run = app::Run::Open(settings, error);
        if (!run) {
            std::fprintf(io.err, "fizzwright simulate: %s\n", error.message.c_str());
            return error.exitCode;
        }
        Runtime& runtime = run->runtime();
        const bool autoplayOn = args.Has("--autoplay");
        Autoplay autoplay;
        FrameCosts costs;
        // Opened before the first frame, so an unwritable path ends the command before any
        // simulating.
        if (auto path = args.Value("--frame-times"); path && !costs.WriteCsvTo(*path, csvError)) {
            std::fprintf(io.err, "fizzwright simulate: the frame times cannot be written: %s\n", csvError.c_str());
            return 1;
        }
        AdBot adBot(adMode);
        ChainLog chain;
        // Records the state at time 0; the loop then records the state after each step.
        chain.Frame(runtime, 0.0);
        // Rounded, not truncated: 10 s divided by the float step is just under 600, and truncation
        // would lose a frame. 0 s runs no frame at all.
        auto frames = static_cast<long long>(std::llround(seconds / kStep));
        app::ProgressBar bar(io.err, seconds);
        auto start = std::chrono::steady_clock::now();
        uint64_t scenesIn = runtime.scenesSwappedIn();
        for (long long f = 0; f < frames; ++f) {
            // A move-on's scene load (the frame that builds the scene and the one that swaps it in)
            // is no steady frame.
            const bool loading = runtime.sceneLoadPending();
            // Only the game's own frame is timed here; the bots' work goes into the input span
            // below.
            costs.Begin();
            run->Frame(kStep);
            costs.End();
            // The pending flag was read before the frame, which may clear it, and the swap count
            // catches the frame that brings the scene in. Either one marks the frame as a load.
            if (loading || runtime.scenesSwappedIn() != scenesIn) {
                scenesIn = runtime.scenesSwappedIn();
                costs.SceneLoaded();
            }
            // The bots stand for the player: their taps count with the next frame.
            costs.BeginInput();
            if (autoplayOn) autoplay.Frame(runtime);
            adBot.Frame(runtime);
            costs.EndInput();
            // The time is that of the frame's end, so frame 0 is logged at one step, not at 0.
            chain.Frame(runtime, static_cast<double>(f + 1) * kStep);
            // Once per 600 frames, or 10 s of game time, beginning with frame 0.
            if (f % 600 == 0) bar.Update(static_cast<double>(f) * kStep);
        }
        bar.Finish();
        // Covers the whole loop, with the bots, the chain log and the progress bar, so it exceeds
        // the sum of the frame times.
        auto wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        nlohmann::json report = nlohmann::json::object();
        report["scene"] = sceneIndex;
        report["seconds"] = seconds;
        report["frames"] = frames;
        report["wall_ms"] = std::round(wallMs * 10.0) / 10.0;
        FrameCosts::Summary frameCosts = costs.Summarize();
        report["frame_us"] = FrameCosts::FrameTimesJson(frameCosts);
        if (frameCosts.countsAllocations)
            report["allocs_per_frame"] = std::round(frameCosts.allocsPerFrame * 1000.0) / 1000.0;
        chain.AddToReport(report);
        // The figures are read from the live game, so this comes before Shutdown.
        AddGameReport(runtime, report);
        runtime.Shutdown();

        // The scene named is the one the run started in, even if the game has moved on since. 60 s
        // simulated in 500 ms prints as 120x.
        std::fprintf(io.out, "Simulated scene %lld (%s) for %g s of game time: %lld frames in %.1f ms (%.0fx real time)\n",
                    sceneIndex, runtime.config().scenes[static_cast<size_t>(sceneIndex)].c_str(), seconds, frames,
                    wallMs, wallMs > 0 ? seconds * 1000.0 / wallMs : 0.0);
        // The four skipped keys are already in the line above; the JSON line below still has them.
        for (auto it = report.begin(); it != report.end(); ++it) {
            if (it.key() == "scene" || it.key() == "seconds" || it.key() == "frames" || it.key() == "wall_ms") continue;
            std::fprintf(io.out, "  %s: %s\n", it.key().c_str(), it.value().dump().c_str());
        }
        if (args.Has("--json")) std::fprintf(io.out, "%s\n", report.dump().c_str());
        // Checked after the report is printed, so a failed CSV costs the exit code but not the
        // figures.
        if (!costs.FinishCsv(csvError)) {
            std::fprintf(io.err, "fizzwright simulate: %s\n", csvError.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace fizz::cli
