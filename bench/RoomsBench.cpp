// Cost of a game frame of the first restaurant with N copies of its room in one scene: the frame
// should cost what is active, so sixteen rooms at most sixteen times one. Also the allocations of
// such a frame and the cost of unloading the scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/counting/AllocationCount.h"
#include "tests/support/ShippedRuntime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavPathCache.h"
#include "engine/widgets/Widgets.h"
#include "game/progression/UIUnlocker.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {
namespace {

using nlohmann::json;

// The objects of one room; the rest (managers, camera, interface, navigation) exist once and the
// copies share them, as rooms of one restaurant do.
const std::set<std::string> kRoomObjects = {"floor",         "street", "walls",     "plants",
                                            "anchors",       "carryProps", "customerStand", "tables",
                                            "workers",       "passersBy",  "upgrades"};

void CollectIds(const json& object, std::set<std::string>& ids) {
    if (auto id = object.find("id"); id != object.end() && id->is_string()) ids.insert(id->get<std::string>());
    if (auto cs = object.find("children"); cs != object.end())
        for (const auto& c : *cs) CollectIds(c, ids);
}

// Ids and "@id" / "@id/Type" references inside the room get the copy's suffix.
void Rename(json& value, const std::set<std::string>& ids, const std::string& suffix) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "id" && it->is_string() && ids.count(it->get<std::string>())) *it = it->get<std::string>() + suffix;
            else Rename(*it, ids, suffix);
        }
    } else if (value.is_array()) {
        for (auto& v : value) Rename(v, ids, suffix);
    } else if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.size() < 2 || s[0] != '@') return;
        size_t slash = s.find('/');
        std::string id = s.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        if (ids.count(id)) value = "@" + id + suffix + (slash == std::string::npos ? "" : s.substr(slash));
    }
}

// The opening unlocker's object ("Open" on the panel the restaurant starts behind), anywhere in
// the scene; null when there is none.
json* OpeningUnlocker(json& object) {
    if (object.value("id", "") == "openRestaurant") return &object;
    if (auto cs = object.find("children"); cs != object.end())
        for (auto& c : *cs)
            if (json* found = OpeningUnlocker(c)) return found;
    return nullptr;
}

// The first restaurant with `rooms` copies of its room, all on the same spot (so the navigation
// surface is the same as for one room and every copy's customers can reach it). Opening the
// restaurant opens every copy's stand, table and worker along with the first room's.
json RestaurantWithRooms(const json& scene, int rooms) {
    json out = scene;
    std::set<std::string> ids;
    json roomObjects = json::array();
    for (const auto& o : scene["objects"]) {
        if (kRoomObjects.count(o.value("id", ""))) {
            CollectIds(o, ids);
            roomObjects.push_back(o);
        }
    }
    json* openedByOpening = nullptr;
    for (auto& o : out["objects"]) {
        if (json* opening = OpeningUnlocker(o)) {
            for (auto& b : (*opening)["behaviours"])
                if (b.value("type", "") == "UIUnlocker") openedByOpening = &b["fields"]["toUnlock"];
        }
    }
    const json firstRoomOpened = openedByOpening ? *openedByOpening : json::array();
    for (int k = 1; k < rooms; ++k) {
        std::string suffix = "_copy" + std::to_string(k);
        for (const auto& o : roomObjects) {
            json copy = o;
            Rename(copy, ids, suffix);
            out["objects"].push_back(std::move(copy));
        }
        for (json ref : firstRoomOpened) {
            Rename(ref, ids, suffix);
            openedByOpening->push_back(std::move(ref));
        }
    }
    return out;
}

// Presses "Open" on the opening panel as a player (and the simulator's bot) does; false when the
// scene has no opening panel to press.
bool PressOpen(Runtime& rt) {
    UnlockerHandler* handler = rt.FindInstance<UnlockerHandler>();
    if (!handler) return false;
    for (const Ref<UnlockerBaseClass>& ref : handler->unlockers) {
        auto* opening = dynamic_cast<UIUnlocker*>(ref.get());
        GameObject* panel = opening ? opening->uiPanel.get() : nullptr;
        if (Button* open = panel ? Button::FirstPressableUnder(*panel) : nullptr) return open->Press();
    }
    return false;
}

struct Restaurant {
    explicit Restaurant(int rooms) : rt(test::ShippedRuntime()) {
        json scene = test::FirstRestaurantScene();
        loaded = rt && !scene.is_discarded() &&
                 rt->LoadSceneFromJson(RestaurantWithRooms(scene, rooms), "restaurant1-rooms", nullptr, 1);
        // The restaurant starts closed: a frame for the panel to show, then "Open".
        if (loaded) rt->Frame(1.0f / 60.0f);
        opened = loaded && PressOpen(*rt);
    }
    // Null when it is ready to play, else what went wrong.
    const char* Problem() const {
        if (!loaded) return "the restaurant does not load";
        return opened ? nullptr : "the restaurant's opening panel has no button to press";
    }
    std::unique_ptr<Runtime> rt;
    bool loaded = false;
    bool opened = false;
};

// Every arm plays the same stretch of game: a minute for customers to walk in and sit down, then
// ten minutes measured, one iteration a frame. Left to its own timing the benchmark runs as many
// frames as fit its time, so one room would play hours and sixteen rooms minutes of a game that
// changes as it goes on, and the arms would not compare like with like.
constexpr int kRoomsWarmFrames = 3600;
constexpr int kRoomsMeasuredFrames = 36000;
constexpr int kRoomsFramesPerSample = 60;

// The agents of active objects (walking, or working at a station) in the frame just played.
size_t ActiveAgents(Runtime& rt) { return rt.activeScene()->FindObjectsOfType<NavMeshAgent>().size(); }

struct AgentCount {
    double mean = 0.0;   // over the measured frames, once a second of play
    size_t last = 0;     // after the last measured frame
};

// Counting the agents walks the whole scene, which would evict the measured frame's own lines;
// so they are counted in a second restaurant playing the same frames (the game is deterministic:
// the benchmark checks that it ends with as many agents as the measured one).
AgentCount CountAgentsOverMeasuredFrames(int rooms) {
    Restaurant r(rooms);
    AgentCount count;
    if (r.Problem()) return count;
    for (int i = 0; i < kRoomsWarmFrames; ++i) r.rt->Frame(1.0f / 60.0f);
    size_t sum = 0;
    int samples = 0;
    for (int i = 1; i <= kRoomsMeasuredFrames; ++i) {
        r.rt->Frame(1.0f / 60.0f);
        if (i % kRoomsFramesPerSample == 0) {
            sum += ActiveAgents(*r.rt);
            ++samples;
        }
    }
    count.mean = samples ? static_cast<double>(sum) / samples : 0.0;
    count.last = ActiveAgents(*r.rt);
    return count;
}

void BM_RestaurantFrame(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Restaurant r(rooms);
    if (const char* problem = r.Problem()) {
        state.SkipWithError(problem);
        return;
    }
    for (int i = 0; i < kRoomsWarmFrames; ++i) r.rt->Frame(1.0f / 60.0f);
    const NavPathCache* walks = r.rt->activeScene()->FindService<NavPathCache>();
    const int64_t searchesBefore = walks ? walks->searches() : 0;
    const int64_t reusedBefore = walks ? walks->reused() : 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) r.rt->Frame(1.0f / 60.0f);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / frames;
    // Walks searched on the surface and walks reused from the kept ones, per frame.
    state.counters["searches"] = static_cast<double>((walks ? walks->searches() : 0) - searchesBefore) / frames;
    state.counters["reused"] = static_cast<double>((walks ? walks->reused() : 0) - reusedBefore) / frames;
    state.counters["frame_order"] = static_cast<double>(r.rt->lifecycle().FrameOrderSize());
    const size_t lastAgents = ActiveAgents(*r.rt);
    const AgentCount agents = CountAgentsOverMeasuredFrames(rooms);
    if (agents.last != lastAgents) {
        state.SkipWithError("the agents' count run played a different game from the measured one");
        return;
    }
    // Every room's stand, table and worker are open; passers-by come and go.
    state.counters["agents"] = agents.mean;
    state.counters["agents_per_room"] = agents.mean / rooms;
}
BENCHMARK(BM_RestaurantFrame)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(kRoomsMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// Unloading the scene (all its disabled and destroyed hooks, then the objects) with N rooms.
void BM_RestaurantUnload(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<Restaurant>(static_cast<int>(state.range(0)));
        if (const char* problem = r->Problem()) {
            state.SkipWithError(problem);
            return;
        }
        r->rt->Frame(1.0f / 60.0f);
        state.ResumeTiming();
        r->rt->Shutdown();
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestaurantUnload)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace fizz
