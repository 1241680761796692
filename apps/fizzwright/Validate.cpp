// fizzwright validate: loads every scene of the list (and a trial copy of each template) and
// reports every problem found, down to the spots its customers and workers cannot reach.
#include <cstdio>

#include "Arguments.h"
#include "Commands.h"
#include "StreamSink.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "game/GameTypes.h"
#include "game/simulation/ReachabilityCheck.h"

namespace fizz::cli {

namespace {

// Spots agents can never reach show only on the built surface of a started scene: the scene is
// loaded for real in a runtime of its own, with an in-memory store, and runs one frame.
std::vector<std::string> CheckReachability(RuntimeOptions options, int index) {
    const NavSurfaceFactory before = SceneNavigation::SurfaceFactory();
    if (!before) SceneNavigation::SetSurfaceFactory(&CreateRecastNavSurface);
    std::vector<std::string> problems;
    {
        Runtime trial(options);
        if (!trial.LoadGameConfig() || !trial.LoadScene(index)) {
            problems.push_back("Scene " + std::to_string(index) +
                               " did not start, so its agents' targets went unchecked");
        } else {
            trial.Frame(1.0f / 60.0f);
            if (Scene* scene = trial.activeScene(); scene && scene->buildIndex() == index)
                problems = CheckAgentTargets(*scene);
        }
    }
    SceneNavigation::SetSurfaceFactory(before);
    return problems;
}

}  // namespace

int Validate(const std::vector<std::string>& argList, const Output& io) {
    Arguments args = ParseArguments(argList, {"--game"}, {});
    if (!args.error.empty()) {
        std::fprintf(io.err, "fizzwright validate: %s\n", args.error.c_str());
        PrintUsage(io.err);
        return 2;
    }
    RuntimeOptions options;
    options.contentRoot = ContentRootFor(args, options.gameFile);
    options.registerTypes = RegisterGameTypes;
    Runtime runtime(options);
    runtime.console().AddSink(std::make_shared<StreamSink>(io.out));
    if (!runtime.LoadGameConfig()) {
        std::fprintf(io.out, "validate: the game configuration did not load\n");
        return 1;
    }
    int problems = 0;
    for (int i = 0; i < runtime.sceneCount(); ++i) {
        auto found = runtime.ValidateScene(i);
        if (found.empty()) found = CheckReachability(options, i);
        for (auto& p : found) std::fprintf(io.out, "%s\n", p.c_str());
        std::fprintf(io.out, "scene %d (%s): %s\n", i, runtime.config().scenes[static_cast<size_t>(i)].c_str(),
                     found.empty() ? "ok" : (std::to_string(found.size()) + " problem(s)").c_str());
        problems += static_cast<int>(found.size());
    }
    std::fprintf(io.out, "validate: %d scene(s), %d problem(s)\n", runtime.sceneCount(), problems);
    return problems == 0 ? 0 : 1;
}

}  // namespace fizz::cli
