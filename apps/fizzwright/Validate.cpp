// fizzwright validate: loads every scene of the list (and a trial copy of each template) and
// reports every problem found.
#include <cstdio>

#include "Arguments.h"
#include "Commands.h"
#include "StreamSink.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"

namespace fizz::cli {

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
        for (auto& p : found) std::fprintf(io.out, "%s\n", p.c_str());
        std::fprintf(io.out, "scene %d (%s): %s\n", i, runtime.config().scenes[static_cast<size_t>(i)].c_str(),
                     found.empty() ? "ok" : (std::to_string(found.size()) + " problem(s)").c_str());
        problems += static_cast<int>(found.size());
    }
    std::fprintf(io.out, "validate: %d scene(s), %d problem(s)\n", runtime.sceneCount(), problems);
    return problems == 0 ? 0 : 1;
}

}  // namespace fizz::cli
