// The client's command line: which scene, how many frames, where to put a screenshot.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace fizz::client {

struct ClientOptions {
    int scene = 1;             // the first restaurant
    long frames = -1;          // -1: play until the window is closed
    std::string screenshot;    // a PNG of the last frame
    glm::ivec2 size{540, 960};
    unsigned long long seed = 0;
    std::string script;        // timed input to replay
    std::string contentRoot;
    std::string gameFile = "game.json";
    std::string save;          // the prefs file; empty: the user's own store
    bool fresh = false;        // a new temporary store
    bool headless() const { return frames >= 0 || !screenshot.empty(); }
};

// false with `error` set (and the usage to print) when the arguments are wrong.
bool ParseClientOptions(const std::vector<std::string>& args, ClientOptions& out, std::string& error);
const char* ClientUsage();

}  // namespace fizz::client
