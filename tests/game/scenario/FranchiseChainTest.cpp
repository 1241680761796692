// The chain of restaurants from a fresh save: the loading scene opens the first restaurant, two
// level ends finish it, the map moves on to the second, and after a restart the loading scene
// resumes the second with the first one's wallet as it was left. The last restaurant's move-on
// shows that the chain is complete; a restaurant that does not load gives way to the first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/progression/SceneMapHandler.h"
#include "tests/engine/scenefile/ContentFolder.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// A restaurant reduced to what the chain needs: a wallet and a map finished by two level ends.
std::string Restaurant(int startMoney) {
    return R"({"objects": [
      {"id": "bus", "behaviours": [{"type": "EventManager"}]},
      {"id": "wallet", "behaviours": [{"type": "MoneyHandler", "fields": {"firstTimeMoneyAmount": )" +
           std::to_string(startMoney) + R"(}}]},
      {"id": "panel", "active": false, "children": [
        {"id": "price", "behaviours": [{"type": "Label"}]},
        {"id": "done", "active": false},
        {"id": "moveOn", "behaviours": [{"type": "Button", "fields": {"onClick": [{"target": "@map/SceneMapHandler", "call": "LevelUp"}]}}]}]},
      {"id": "map", "behaviours": [{"type": "SceneMapHandler", "fields": {
        "buttonUpgrade": "@moveOn", "priceTxt": "@price", "price": 200, "sceneContentToFinish": 2,
        "openPanel": "@panel", "chainCompleteNotice": "@done"}}]}
    ]})";
}

class FranchiseChainTest : public ::testing::Test {
protected:
    FranchiseChainTest() {
        content.Write("game.json", R"({"scenes": ["loading.json", "r1.json", "r2.json"]})");
        content.Write("loading.json", R"({"objects": [
          {"id": "loader", "behaviours": [{"type": "SceneLoader", "fields": {"LoadSlider": "@slider"}}]},
          {"id": "slider", "behaviours": [{"type": "Slider"}]}]})");
        content.Write("r1.json", Restaurant(50));
        content.Write("r2.json", Restaurant(20));
    }
    // A launch of the game on the same save: the loading scene first, until a restaurant is in.
    void Launch() {
        rt.reset();
        RuntimeOptions options;
        options.contentRoot = content.root();
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ASSERT_TRUE(rt->LoadGameConfig());
        ASSERT_TRUE(rt->LoadScene(0));
        sliderValues.clear();
        ASSERT_TRUE(test::RunUntil(
            *rt,
            [&] {
                if (auto* s = test::Find<Slider>(*rt, "slider")) sliderValues.push_back(s->value);
                return rt->activeSceneIndex() != 0;
            },
            2.0f));
        test::RunFrames(*rt, 2);
    }
    void MoveOn() {
        test::Find<SceneMapHandler>(*rt, "map")->OpenPanel();
        test::Find<Button>(*rt, "moveOn")->Press();
    }

    testing::ContentFolder content;
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    std::vector<float> sliderValues;
};

TEST_F(FranchiseChainTest, FinishMoveOnAndResumeAfterARestart) {
    Launch();
    ASSERT_EQ(rt->activeSceneIndex(), 1);  // a fresh install opens the first restaurant
    EXPECT_EQ(sliderValues.front(), 0.0f);
    EXPECT_EQ(sliderValues.back(), 1.0f);  // built (0.9) reads as full
    EXPECT_EQ(prefs->GetInt("CurrentScene", -1), 1);

    MoneyHandler::Instance()->MoneyCollected(250);  // 300, over the price of 200
    EventManager::Instance()->EndCurrentLevel();
    EventManager::Instance()->EndCurrentLevel();
    ASSERT_TRUE(test::Find<SceneMapHandler>(*rt, "map")->hasEnded);
    MoveOn();
    ASSERT_TRUE(test::RunUntil(*rt, [&] { return rt->activeSceneIndex() == 2; }, 1.0f));
    test::RunFrames(*rt, 2);
    EXPECT_EQ(prefs->GetInt("CurrentScene", -1), 2);
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 20);  // the second restaurant's own wallet
    EXPECT_FALSE(test::Find<SceneMapHandler>(*rt, "map")->hasEnded);

    Launch();  // a restart
    EXPECT_EQ(rt->activeSceneIndex(), 2);
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 20);
    EXPECT_EQ(prefs->GetFloat("MoneyReal1", -1.0f), 300.0f);  // nothing was spent on moving on
    EXPECT_EQ(prefs->GetInt("CurrentFranchisHasEnded1", 0), 1);
}

TEST_F(FranchiseChainTest, TheLastRestaurantShowsTheChainIsCompleteInsteadOfLoading) {
    prefs->SetInt("CurrentScene", 2);
    Launch();
    ASSERT_EQ(rt->activeSceneIndex(), 2);
    MoneyHandler::Instance()->MoneyCollected(500);
    EventManager::Instance()->EndCurrentLevel();
    EventManager::Instance()->EndCurrentLevel();
    MoveOn();
    test::RunFrames(*rt, 30);
    EXPECT_EQ(rt->activeSceneIndex(), 2);
    EXPECT_TRUE(rt->activeScene()->FindByFileId("done")->activeSelf());
    EXPECT_EQ(console->lines.back(), "Scene 2 is the last restaurant: every restaurant of the chain is open");
}

TEST_F(FranchiseChainTest, ARestaurantThatDoesNotLoadGivesWayToTheFirst) {
    content.Write("r2.json", R"({"objects": [)");  // broken
    prefs->SetInt("CurrentScene", 2);
    Launch();
    EXPECT_EQ(rt->activeSceneIndex(), 1);
    EXPECT_NE(std::find(console->lines.begin(), console->lines.end(), "Scene 2 does not load; opening scene 1"),
              console->lines.end());
}

TEST_F(FranchiseChainTest, ASavedSceneThatNamesNoRestaurantOpensTheFirstWithALine) {
    prefs->SetInt("CurrentScene", 999);
    Launch();
    EXPECT_EQ(rt->activeSceneIndex(), 1);
    EXPECT_NE(std::find(console->lines.begin(), console->lines.end(),
                        "the saved \"CurrentScene\" is 999, which names no restaurant (1 to 2); opening scene 1"),
              console->lines.end());
}

}  // namespace
}  // namespace fizz
