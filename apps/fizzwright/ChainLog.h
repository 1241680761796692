// simulate's record of the chain of restaurants: the furthest scene reached, when each restaurant
// became finished during the run, and when the run moved on from each to the next.
#pragma once

#include <map>
#include <nlohmann/json.hpp>

namespace fizz {

class Runtime;

class ChainLog {
public:
    // After every frame; `seconds` is the game time of the run so far.
    void Frame(Runtime& runtime, double seconds);
    // scene_reached, finish_times and moved_on_times (scene number -> game second, one decimal).
    void AddToReport(nlohmann::json& report) const;

private:
    int lastScene_ = -1;
    int reached_ = -1;
    bool lastEnded_ = false;
    std::map<int, double> finished_;
    std::map<int, double> movedOn_;
};

}  // namespace fizz
