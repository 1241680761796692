// The bot's move-on step: a finished restaurant whose map button is not revealed yet keeps the bot
// playing; one with no map button (or none any more) has it save up for the next restaurant.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "apps/fizzwright/bot/MoveOn.h"
#include "engine/core/Runtime.h"
#include "game/progression/SceneMapHandler.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ShippedRuntime.h"

namespace fizz {
namespace {

using nlohmann::json;

// A finished restaurant (scene 1 of the shipped list, so a next one exists) whose map costs more
// than the wallet holds, with its map button still hidden.
json FinishedScene() {
    return json::parse(R"({"objects": [
      {"id": "bus", "behaviours": [{"type": "EventManager"}]},
      {"id": "wallet", "behaviours": [{"type": "MoneyHandler"}]},
      {"id": "panel", "active": false, "children": [
        {"id": "price", "behaviours": [{"type": "Label"}]},
        {"id": "moveOn", "behaviours": [{"type": "Button"}]}]},
      {"id": "map", "behaviours": [{"type": "SceneMapHandler", "fields": {
        "buttonUpgrade": "@moveOn", "priceTxt": "@price", "price": 1500, "openPanel": "@panel"}}]},
      {"id": "mapButton", "active": false, "behaviours": [{"type": "MapButtonHandler"}, {"type": "Button"}]}
    ]})");
}

// The step holds the map button it found: once that button has left the scene, the answer must
// follow, as a walk over the scene would give it.
TEST(MoveOnTest, AHiddenMapButtonKeepsThePlayUntilItLeavesTheScene) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> leave;
    };
    const std::vector<Case> cases = {
        {"destroyed", [](GameObject& button) { button.Destroy(); }},
        {"kept across loads", [](GameObject& button) { button.KeepAcrossLoads(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Runtime> rt = test::ShippedRuntime();
        ASSERT_NE(rt, nullptr);
        ASSERT_TRUE(test::LoadScene(*rt, FinishedScene(), "finished", 1));
        rt->Frame(test::kFrameStep);
        rt->activeScene()->FindByFileId("map")->GetComponent<SceneMapHandler>()->hasEnded = true;
        MoveOn step;
        EXPECT_FALSE(step.Step(*rt)) << "the map button is not revealed yet: the bot plays on";
        EXPECT_FALSE(step.Step(*rt));
        c.leave(*rt->activeScene()->FindByFileId("mapButton"));
        rt->Frame(test::kFrameStep);
        EXPECT_TRUE(step.Step(*rt)) << "no map button in the scene: the bot saves up for the price";
    }
}

}  // namespace
}  // namespace fizz
