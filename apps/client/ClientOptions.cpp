// The client's command line: which scene, which store, how many frames, where to put a screenshot.
#include "apps/client/ClientOptions.h"

#include <cstdio>

#include "apps/common/Arguments.h"

namespace fizz::client {

// The limits and defaults told here are repeated by hand from ParseClientOptions and
// ClientOptions, so a changed option has to be changed in both places.
const char* ClientUsage() {
    return "usage: fizzwright-client [--scene N] [--frames F --screenshot FILE.png] [--size WxH] [--seed K]\n"
           "                         [--script FILE.json] [--frame-times FILE.csv]\n"
           "                         [--save FILE [--fresh] | --fresh | --user-save] [--game PATH]\n"
           "  Without --frames or --screenshot it opens a window and plays on the player's own prefs\n"
           "  store until it is closed. With them it renders off screen with a fixed step of 1/60 s on a\n"
           "  fresh temporary store and exits after F frames (default 1), writing the last frame to\n"
           "  FILE.png. --save FILE plays on FILE (with --fresh: a FILE that does not exist yet),\n"
           "  --fresh on a new temporary store, --user-save on the player's own. Off screen it prints\n"
           "  what the frames cost as one JSON line; --frame-times FILE.csv writes each frame's costs.\n";
}

// Each check runs only while args.error is empty, so the first mistake is the one reported. On
// false, `out` may already hold some of the new values, such as the size, and should not be used
// for a run.
bool ParseClientOptions(const std::vector<std::string>& argList, ClientOptions& out, std::string& error) {
    app::Arguments args = app::ParseArguments(
        argList, {"--scene", "--frames", "--screenshot", "--size", "--seed", "--script", "--save", "--game", "--frame-times"},
        {"--fresh", "--user-save"});
    long long scene = out.scene, frames = out.frames, seed = 0;
    if (args.error.empty()) {
        // The chain stops at the first reader that returns false. Its result is dropped because
        // the checks below look at args.error instead.
        args.ReadInt("--scene", scene, 0, 1000000) && args.ReadInt("--frames", frames, 1, 100000000) &&
            args.ReadInt("--seed", seed, 0, INT64_MAX) && args.ReadPath("--script", out.script) &&
            args.ReadPath("--game", out.game);
    }
    if (args.error.empty()) {
        if (auto size = args.Value("--size")) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // Exactly three conversions must succeed: "540x960" gives 3, "540x" gives 2, and
            // "540x960p" gives 4 because `extra` catches the trailing character.
            if (std::sscanf(size->c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16 ||
                w > 8192 || h > 8192) {
                args.error = "--size needs WIDTHxHEIGHT, each 16 to 8192 pixels (e.g. 540x960)";
            } else {
                out.size = {w, h};
            }
        }
    }
    // An empty name has to be refused here, since an empty string in ClientOptions means the
    // option was not given.
    if (args.error.empty() && args.Value("--screenshot") && args.Value("--screenshot")->empty()) args.error = "--screenshot needs a file name";
    if (args.error.empty() && args.Value("--frame-times") && args.Value("--frame-times")->empty()) args.error = "--frame-times needs a file name";
    if (!args.error.empty()) {
        error = args.error;
        return false;
    }
    // The ranges given to ReadInt above make these casts keep the value: a scene is at most
    // 1000000 and a seed is never negative.
    out.scene = static_cast<int>(scene);
    out.frames = frames;
    out.seed = static_cast<unsigned long long>(seed);
    if (auto v = args.Value("--screenshot")) out.screenshot = *v;
    // A screenshot without a frame count means one frame. Left at -1, RunClient's loop would have
    // no last frame to write and no count to stop at.
    if (!out.screenshot.empty() && out.frames < 0) out.frames = 1;
    if (auto v = args.Value("--frame-times")) out.frameTimes = *v;
    // Only off-screen frames are measured (a window's frames wait for the display).
    if (!out.frameTimes.empty() && !out.headless()) {
        error = "--frame-times needs --frames or --screenshot";
        return false;
    }
    // The default store depends on headless(), so this has to come after frames and screenshot are
    // settled.
    if (!app::ReadStoreChoice(
            args, out.headless() ? app::StoreChoice::Kind::Temporary : app::StoreChoice::Kind::User,
            out.store)) {
        error = args.error;
        return false;
    }
    return true;
}

// Only translates the options and opens nothing. ClientSession::Open adds the screen size, which
// it knows once the platform is open.
app::RunSettings RunSettingsFor(const ClientOptions& options) {
    app::RunSettings settings;
    settings.game = options.game;
    settings.store = options.store;
    settings.openStore = options.openStore;
    // A run on a store of its own leaves no analytics log or notification schedule behind either.
    const bool ownStore = options.store.kind == app::StoreChoice::Kind::Temporary || options.store.mustBeNew;
    settings.services = ownStore ? app::ServicesChoice::InMemory : app::ServicesChoice::UserData;
    settings.seed = options.seed;
    // Off screen each Step advances the game by kFixedStep whatever the real time, so 120 frames
    // are 2 seconds of game time.
    settings.manualClock = options.headless();
    // Off-screen runs are a developer's (scripts may press the money key); the window is a
    // player's, where game.json or FIZZ_DEVELOPER_MODE decide.
    if (options.headless()) settings.developerMode = true;
    settings.scene = options.scene;
    settings.sinks.push_back(std::make_shared<StdoutSink>());
    return settings;
}

}  // namespace fizz::client
