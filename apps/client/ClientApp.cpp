// The game client: opens the window (or an off-screen surface), runs the game's frames, feeds
// the player's input in, draws and plays what the scene holds.
#include "apps/client/ClientApp.h"

#include <cstdio>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "apps/common/PathChecks.h"

namespace fizz::client {

int RunClient(const ClientOptions& options) {
    // Paths first, so a pipe or a folder never hangs the run or fails it at its last frame.
    std::string pathError;
    if ((!options.script.empty() && !app::CheckInputFile("--script", options.script, pathError)) ||
        (!options.screenshot.empty() &&
         !app::CheckOutputFile("--screenshot", options.screenshot, pathError)) ||
        (!options.frameTimes.empty() && !app::CheckOutputFile("--frame-times", options.frameTimes, pathError))) {
        std::fprintf(stderr, "fizzwright-client: %s\n", pathError.c_str());
        return app::kExitBadArguments;
    }
    InputScript script;
    if (!options.script.empty()) {
        std::vector<std::string> errors;
        if (!InputScript::Load(options.script, 1.0 / ClientSession::kFixedStep, script, errors)) {
            for (const auto& e : errors) std::fprintf(stderr, "fizzwright-client: %s\n", e.c_str());
            return app::kExitBadArguments;
        }
    }
    ClientSession session;
    app::RunError error;
    if (!session.Open(options, error)) {
        std::fprintf(stderr, "fizzwright-client: %s\n", error.message.c_str());
        return error.exitCode;
    }
    session.SetScript(std::move(script));
    // The picture is read before it is shown: after the swap the back buffer holds nothing defined.
    while (options.frames < 0 || session.framesRun() < options.frames) {
        if (!session.Step()) break;
        const bool lastFrame = options.frames >= 0 && session.framesRun() == options.frames;
        if (lastFrame && !options.screenshot.empty()) {
            const glm::ivec2 size = session.screen();
            if (!WritePng(options.screenshot, size.x, size.y, session.Pixels())) {
                std::fprintf(stderr, "fizzwright-client: cannot write %s\n", options.screenshot.c_str());
                return app::kExitFailed;
            }
            std::printf("wrote %s (%dx%d, frame %ld)\n", options.screenshot.c_str(), size.x, size.y, session.framesRun());
        }
        session.Present();
    }
    if (options.frames >= 0) std::printf("%s\n", session.report().Json().c_str());
    if (!options.frameTimes.empty()) {
        std::string csvError;
        if (!session.report().WriteCsv(options.frameTimes, csvError)) {
            std::fprintf(stderr, "fizzwright-client: %s\n", csvError.c_str());
            return app::kExitFailed;
        }
    }
    return 0;
}

}  // namespace fizz::client
