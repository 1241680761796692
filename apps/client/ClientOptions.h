// The client's command line: which scene, which store, how many frames, where to put a screenshot.
#pragma once

#include <glm/glm.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/RunSetup.h"

namespace fizz::client {

struct ClientOptions {
    int scene = 0;             // the loading scene, which opens the restaurant played last
    long frames = -1;          // -1: play until the window is closed
    std::string screenshot;    // a PNG of the last frame
    glm::ivec2 size{540, 960};
    unsigned long long seed = 0;
    std::string script;        // timed input to replay
    std::string frameTimes;    // a CSV of each off-screen frame's costs
    std::string game;          // --game PATH (empty: the working folder's content, else this checkout's)
    // The player's own store in a window; a new temporary one off screen (tests never touch the
    // player's data) unless --save or --user-save names one.
    app::StoreChoice store{app::StoreChoice::Kind::User, {}, false};
    // The program's own durable store in place of a store file (the browser's); see RunSettings.
    std::function<std::shared_ptr<PrefsStore>(Console&)> openStore;
    bool headless() const { return frames >= 0 || !screenshot.empty(); }
};

// false with `error` set (and the usage to print) when the arguments are wrong.
bool ParseClientOptions(const std::vector<std::string>& args, ClientOptions& out, std::string& error);
const char* ClientUsage();
// The run the options ask for: its store and services, a fixed clock off screen, the first scene.
app::RunSettings RunSettingsFor(const ClientOptions& options);

}  // namespace fizz::client
