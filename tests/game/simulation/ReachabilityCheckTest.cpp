// The validate check of agents' targets: a spot inside a wall, off the floor, above an exit or on
// a piece of floor nobody walks to is reported by object and spot; a sound one is not.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "game/GameTypes.h"
#include "game/simulation/ReachabilityCheck.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

json Vec(float x, float y, float z) { return json::array({x, y, z}); }

json Spot(const std::string& id, json position) {
    return {{"id", id}, {"name", id}, {"transform", {{"position", std::move(position)}}}};
}

json Box(const char* type, json center, json size) {
    return {{"type", type}, {"fields", {{"center", std::move(center)}, {"size", std::move(size)}}}};
}

// A 20 × 20 floor around the origin with a wall block over x -3..3, z 4..6; one fries table
// at the origin with its seat and worker spot, and the anchors' enter, exit and waiting spots.
struct Layout {
    json seat = Vec(0, 0, 2);
    json workerSpot = Vec(2, 0, 0);
    json enter = Vec(-8, 0, -8);
    json exit = Vec(8, 0, -8);
    json waiting = Vec(0, 0, 8);
    bool floor = true;
    bool island = false;  // a 4 × 4 floor of its own at x 30
};

json Document(const Layout& l) {
    json objects = json::array({
        {{"id", "surface"}, {"behaviours", json::array({{{"type", "NavMeshSurface"}}})}},
        {{"id", "wall"},
         {"transform", {{"position", Vec(0, 0, 5)}}},
         {"behaviours", json::array({Box("NavMeshObstacle", Vec(0, 1, 0), Vec(6, 2, 2))})}},
        {{"id", "table"},
         {"name", "Fries Table"},
         {"behaviours",
          json::array({{{"type", "FriesTableProcessor"},
                        {"fields",
                         {{"demandableType", "Fries"},
                          {"data", {{"customerPosition", "@seat"}, {"WorkerPosition", "@work"}}}}}}})},
         {"children", json::array({Spot("seat", l.seat), Spot("work", l.workerSpot)})}},
        Spot("enter", l.enter),
        Spot("exit", l.exit),
        Spot("wait", l.waiting),
        {{"id", "anchors"},
         {"name", "Anchors"},
         {"behaviours", json::array({{{"type", "ScenePositionHandler"},
                                      {"fields",
                                       {{"enterPositions", json::array({"@enter"})},
                                        {"exitPositions", json::array({"@exit"})},
                                        {"workerDecisionPositions", json::array({"@wait"})}}}}})}},
    });
    if (l.floor)
        objects.push_back(
            {{"id", "floor"},
             {"behaviours", json::array({Box("NavMeshWalkable", Vec(0, -0.05f, 0), Vec(20, 0.1f, 20))})}});
    if (l.island)
        objects.push_back(
            {{"id", "island"},
             {"behaviours", json::array({Box("NavMeshWalkable", Vec(30, -0.05f, 0), Vec(4, 0.1f, 4))})}});
    return {{"objects", objects}};
}

class ReachabilityCheckTest : public ::testing::Test {
protected:
    std::vector<std::string> Check(const Layout& layout) {
        RuntimeOptions options;
        options.navigation = &CreateRecastNavSurface;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        EXPECT_TRUE(test::LoadScene(*rt, Document(layout), "reach", 1));
        return rt->activeScene() ? CheckAgentTargets(*rt->activeScene()) : std::vector<std::string>{};
    }

    std::unique_ptr<Runtime> rt;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST_F(ReachabilityCheckTest, ReportsEachSpotAgentsCannotReachByObjectAndSpot) {
    const struct {
        const char* name;
        Layout layout;
        const char* expected;  // in the one line reported; null: nothing is reported
    } cases[] = {
        {"a sound restaurant", {}, nullptr},
        // The agents' radius keeps the surface 0.3 from the wall, so the seat is 1.3 away.
        {"a seat inside the wall", {Vec(0, 0, 5)}, "\"Fries Table\" customer position \"seat\""},
        // 0.3 inside the wall is 0.6 from the surface: a customer arrives there.
        {"a seat just inside the wall's edge", {Vec(0, 0, 4.3f)}, nullptr},
        {"a worker spot off the floor",
         {Vec(0, 0, 2), Vec(13, 0, 0)},
         "\"Fries Table\" worker position \"work\""},
        // At a station agents measure at their own height; at an exit the anchor's height counts.
        {"a seat above the floor", {Vec(5, 2, 0)}, nullptr},
        {"an exit above the floor",
         {Vec(0, 0, 2), Vec(2, 0, 0), Vec(-8, 0, -8), Vec(8, 2, -8)},
         "\"Anchors\" exit anchor \"exit\""},
        {"an exit on a floor of its own",
         {Vec(0, 0, 2), Vec(2, 0, 0), Vec(-8, 0, -8), Vec(30, 0, 0), Vec(0, 0, 8), true, true},
         "\"Anchors\" exit anchor \"exit\" at (30.00, 0.00, 0.00) cannot be reached"},
        {"a waiting spot beyond the floor's corner",
         {Vec(0, 0, 2), Vec(2, 0, 0), Vec(-8, 0, -8), Vec(8, 0, -8), Vec(11, 0, 11)},
         "\"Anchors\" worker waiting spot \"wait\""},
        {"no floor at all",
         {Vec(0, 0, 2), Vec(2, 0, 0), Vec(-8, 0, -8), Vec(8, 0, -8), Vec(0, 0, 8), false},
         "the navigation surface did not build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> problems = Check(c.layout);
        if (!c.expected) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("Scene 1 (reach)"), std::string::npos) << problems[0];
    }
}

}  // namespace
}  // namespace fizz
