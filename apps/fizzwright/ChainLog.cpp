// The chain's record: a restaurant counts as finished when its map turns finished during the
// run (one finished before the run began is not timed), and as left when the next scene comes in.
#include "ChainLog.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "game/progression/SceneMapHandler.h"

namespace fizz {

void ChainLog::Frame(Runtime& runtime, double seconds) {
    const int scene = runtime.activeSceneIndex();
    const SceneMapHandler* map = runtime.FindInstance<SceneMapHandler>();
    const bool ended = map && map->hasEnded;
    if (scene != lastScene_) {
        if (lastScene_ > 0 && scene == lastScene_ + 1) movedOn_.emplace(lastScene_, seconds);
        lastScene_ = scene;
        lastEnded_ = ended;
    } else if (ended && !lastEnded_) {
        finished_.emplace(scene, seconds);
        lastEnded_ = true;
    }
    if (scene > reached_) reached_ = scene;
}

void ChainLog::AddToReport(nlohmann::json& report) const {
    auto times = [](const std::map<int, double>& m) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [scene, t] : m) out[std::to_string(scene)] = std::round(t * 10.0) / 10.0;
        return out;
    };
    report["scene_reached"] = reached_;
    report["finish_times"] = times(finished_);
    report["moved_on_times"] = times(movedOn_);
}

}  // namespace fizz
