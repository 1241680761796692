// fizzwright validate: loads every scene of the list (and a trial copy of each template) and
// reports every problem found, down to the spots its customers and workers cannot reach and the
// unlockers nothing offers.
#include <cstdio>

#include "Commands.h"
#include "CrossSceneCheck.h"
#include "StreamSink.h"
#include "apps/common/Arguments.h"
#include "apps/common/RunSetup.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/JsonFile.h"
#include "game/progression/UnlockGraphCheck.h"
#include "game/simulation/ReachabilityCheck.h"

namespace fizz::cli {

namespace {

// Spots agents can never reach show only on the built surface of a started scene: the scene is
// loaded for real in a run of its own, with an in-memory store and no services, and runs one frame.
std::vector<std::string> CheckReachability(const app::RunSettings& base, int index) {
    app::RunSettings settings = base;
    settings.sinks.clear();  // its load errors were reported by the scene's own check
    settings.scene = index;
    app::RunError error;
    std::unique_ptr<app::Run> trial = app::Run::Open(settings, error);
    if (!trial)
        return {"Scene " + std::to_string(index) + " did not start, so its agents' targets went unchecked"};
    trial->Frame(1.0 / 60.0);
    Scene* scene = trial->runtime().activeScene();
    return scene && scene->buildIndex() == index ? CheckAgentTargets(*scene) : std::vector<std::string>{};
}

}  // namespace

int Validate(const std::vector<std::string>& argList, const Output& io) {
    app::Arguments args = app::ParseArguments(argList, {"--game"}, {});
    app::RunSettings settings;
    if (args.error.empty()) args.ReadPath("--game", settings.game);
    if (!args.error.empty()) {
        std::fprintf(io.err, "fizzwright validate: %s\n", args.error.c_str());
        PrintUsage(io.err);
        return app::kExitBadArguments;
    }
    settings.store.kind = app::StoreChoice::Kind::Memory;
    settings.services = app::ServicesChoice::None;
    settings.sinks.push_back(std::make_shared<StreamSink>(io.out));
    app::RunError error;
    std::unique_ptr<app::Run> run = app::Run::Open(settings, error);
    if (!run) {
        if (error.exitCode == app::kExitBadArguments) {
            std::fprintf(io.err, "fizzwright validate: %s\n", error.message.c_str());
        } else {
            std::fprintf(io.out, "validate: the game configuration did not load\n");
        }
        return error.exitCode;
    }
    Runtime& runtime = run->runtime();
    int problems = 0;
    // The unlock graph and what the restaurants must agree on span the scenes (unlocker keys are
    // game-wide, a restaurant's keys end in its number), so every file is read first; one that
    // does not read is reported by its scene's own check.
    std::vector<nlohmann::json> docs(static_cast<size_t>(runtime.sceneCount()));
    std::vector<SceneDocument> scenes;
    for (int i = 0; i < runtime.sceneCount(); ++i) {
        const std::string file = runtime.contentRoot() + "/" + runtime.config().scenes[static_cast<size_t>(i)];
        JsonProblem unread;
        const bool read = ReadJsonContent(file, docs[static_cast<size_t>(i)], unread);
        scenes.push_back(SceneDocument{file, read ? &docs[static_cast<size_t>(i)] : nullptr});
    }
    const std::vector<std::vector<LoadError>> unlockProblems = CheckUnlockGraph(scenes, runtime.types());
    const std::vector<std::vector<LoadError>> acrossScenes = CheckAcrossScenes(scenes);
    for (int i = 0; i < runtime.sceneCount(); ++i) {
        auto found = runtime.ValidateScene(i);
        if (found.empty()) found = CheckReachability(settings, i);
        // A name of no object is the loader's dangling reference too: said once, in the loader's words.
        const size_t loaderProblems = found.size();
        for (const LoadError& e : unlockProblems[static_cast<size_t>(i)]) {
            const std::string at = e.file + ": " + e.pointer + ": ";
            bool known = false;
            for (size_t k = 0; k < loaderProblems && !known; ++k) known = found[k].rfind(at, 0) == 0;
            if (!known) found.push_back(e.ToString());
        }
        for (const LoadError& e : acrossScenes[static_cast<size_t>(i)]) found.push_back(e.ToString());
        for (auto& p : found) std::fprintf(io.out, "%s\n", p.c_str());
        std::fprintf(io.out, "scene %d (%s): %s\n", i, runtime.config().scenes[static_cast<size_t>(i)].c_str(),
                     found.empty() ? "ok" : (std::to_string(found.size()) + " problem(s)").c_str());
        problems += static_cast<int>(found.size());
    }
    std::fprintf(io.out, "validate: %d scene(s), %d problem(s)\n", runtime.sceneCount(), problems);
    return problems == 0 ? 0 : 1;
}

}  // namespace fizz::cli
