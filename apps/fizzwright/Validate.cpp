#include <cstdio>

#include "Arguments.h"
#include "Commands.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"

namespace fizz::cli {

int Validate(const std::vector<std::string>& argList) {
    Arguments args = ParseArguments(argList, {"--game"}, {});
    if (!args.error.empty()) {
        std::fprintf(stderr, "fizzwright validate: %s\n", args.error.c_str());
        PrintUsage();
        return 2;
    }
    RuntimeOptions options;
    options.contentRoot = ContentRootFor(args, options.gameFile);
    options.registerTypes = RegisterGameTypes;
    Runtime runtime(options);
    runtime.console().AddSink(std::make_shared<StdoutSink>());
    if (!runtime.LoadGameConfig()) {
        std::printf("validate: the game configuration did not load\n");
        return 1;
    }
    int problems = 0;
    for (int i = 0; i < runtime.sceneCount(); ++i) {
        auto found = runtime.ValidateScene(i);
        for (auto& p : found) std::printf("%s\n", p.c_str());
        std::printf("scene %d (%s): %s\n", i, runtime.config().scenes[static_cast<size_t>(i)].c_str(),
                    found.empty() ? "ok" : (std::to_string(found.size()) + " problem(s)").c_str());
        problems += static_cast<int>(found.size());
    }
    std::printf("validate: %d scene(s), %d problem(s)\n", runtime.sceneCount(), problems);
    return problems == 0 ? 0 : 1;
}

}  // namespace fizz::cli
