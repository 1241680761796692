// The franchise map of one restaurant: the level-end count that finishes it, the price and arrow
// against the wallet with the tutorial step, a finished restaurant entered again, the restaurant
// recorded as the one to resume, the panel's opening; and which restaurant the loading scene opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/TutorialManager.h"
#include "game/progression/LoadingSceneLoader.h"
#include "game/progression/SceneMapHandler.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Runs SceneMapHandler in a scene of one restaurant, and LoadingSceneLoader's two static functions
// without any scene. MapScene builds the JSON from the money, the price and the level-end count;
// Load puts it in a runtime under this scene number and runs two frames. The fixture owns the
// prefs store, so a test seeds saved keys before Load and reads back what the game wrote. Level
// ends go through EventManager and money through MoneyHandler, and frames must run after either
// before the label, button and arrow are checked.
constexpr int kMapScene = 2;  // a restaurant other than the first, so the keys show their number

// The numbers are spliced into the raw JSON text. The five empty tutorials give indices 0 to 4, so
// that step 4, which the handler asks for, exists.
json MapScene(int money, int price, int toFinish) {
    return json::parse(R"({"objects": [
      {"id": "bus", "behaviours": [{"type": "EventManager"}]},
      {"id": "wallet", "behaviours": [{"type": "MoneyHandler", "fields": {"firstTimeMoneyAmount": )" +
                       std::to_string(money) + R"(}}]},
      {"id": "tutorial", "behaviours": [{"type": "TutorialManager", "fields": {"tutorials": [{}, {}, {}, {}, {}]}}]},
      {"id": "panel", "active": false, "children": [
        {"id": "condition", "behaviours": [{"type": "Label", "fields": {"text": "Finish the restaurant"}}]},
        {"id": "price", "behaviours": [{"type": "Label"}]},
        {"id": "coin", "behaviours": [{"type": "Image"}]},
        {"id": "arrow", "active": false},
        {"id": "moveOn", "behaviours": [{"type": "Button"}]}]},
      {"id": "map", "behaviours": [{"type": "SceneMapHandler", "fields": {
        "conditionTxt": "@condition", "buttonUpgrade": "@moveOn", "priceTxt": "@price", "price": )" +
                       std::to_string(price) + R"(, "sceneContentToFinish": )" + std::to_string(toFinish) + R"(,
        "upArrow": "@arrow", "openPanel": "@panel", "coin": "@coin"}}]}
    ]})");
}

class SceneMapHandlerTest : public ::testing::Test {
protected:
    // Saved keys must be in prefs before this call, since the handler's state on entry is part of
    // what is tested. With the defaults the wallet is empty and the price is out of reach.
    void Load(int money = 0, int price = 1500, int toFinish = 3) {
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, MapScene(money, price, toFinish), "map", kMapScene));
        // Lets the behaviours start up and settle before a test reads the labels or the button.
        test::RunFrames(*rt, 2);
        map = test::Find<SceneMapHandler>(*rt, "map");
    }
    GameObject* Obj(const char* id) { return rt->activeScene()->FindByFileId(id); }
    std::string PriceText() { return test::Find<Label>(*rt, "price")->text; }
    bool MoveOnEnabled() { return test::Find<Button>(*rt, "moveOn")->interactable; }
    // Reads the object's own flag and ignores its parents. The arrow and the coin sit inside a
    // panel that starts closed, so they can count as shown while the player cannot see them.
    bool Shown(const char* id) { return Obj(id)->activeSelf(); }
    int TutorialStep() { return TutorialManager::Instance()->currentTutorialIndex; }
    // The ten frames after the event leave time for effects that are spread over several frames.
    void LevelEnd() {
        EventManager::Instance()->EndCurrentLevel();
        test::RunFrames(*rt, 10);
    }

    // Created with the fixture and shared with the runtime through the options, so it can be
    // filled before rt exists.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
    SceneMapHandler* map = nullptr;
};

TEST_F(SceneMapHandlerTest, TheLevelEndThatReachesTheCountFinishesTheRestaurant) {
    prefs->SetInt("TutorialProgress2", 3);  // steps up to 3 shown: step 4 can come next
    // The money covers the price from the start, so it is the unfinished count alone that keeps
    // the button off and the label at "Upgrade".
    Load(/*money*/ 5000, /*price*/ 1500, /*toFinish*/ 3);
    EXPECT_EQ(PriceText(), "Upgrade");
    EXPECT_FALSE(Shown("coin"));
    EXPECT_FALSE(MoveOnEnabled());
    for (int count = 1; count <= 2; ++count) {
        SCOPED_TRACE(count);
        LevelEnd();
        // The fallback of -1 tells a key that was never written from a stored count.
        EXPECT_EQ(prefs->GetInt("CurrentContentCount2", -1), count);
        EXPECT_FALSE(map->hasEnded);
        // Checks that the key is absent, not merely 0: nothing about the end is saved before the
        // count is reached.
        EXPECT_FALSE(prefs->HasKey("CurrentFranchisHasEnded2"));
        EXPECT_EQ(PriceText(), "Upgrade");
        EXPECT_FALSE(MoveOnEnabled());
        EXPECT_FALSE(Shown("arrow"));
        EXPECT_EQ(TutorialStep(), 3);
    }
    // The third level end meets toFinish of 3. The label changes from "Upgrade" to the price,
    // where 1500 is shortened to "1.5K".
    LevelEnd();
    EXPECT_TRUE(map->hasEnded);
    EXPECT_EQ(prefs->GetInt("CurrentFranchisHasEnded2", 0), 1);
    EXPECT_EQ(PriceText(), "1.5K");
    EXPECT_TRUE(Shown("coin"));
    EXPECT_FALSE(Shown("condition"));
    // Affordable at once: the button, the arrow and tutorial step 4.
    EXPECT_TRUE(MoveOnEnabled());
    EXPECT_TRUE(Shown("arrow"));
    EXPECT_EQ(TutorialStep(), 4);
    // The count goes on growing after the end; finished stays finished.
    LevelEnd();
    EXPECT_EQ(prefs->GetInt("CurrentContentCount2", -1), 4);
    EXPECT_TRUE(map->hasEnded);
}

TEST_F(SceneMapHandlerTest, TheButtonAndArrowFollowTheWalletAgainstThePrice) {
    // Seeds the finished flag, so the handler starts in the finished state without a single level
    // end.
    prefs->SetInt("CurrentFranchisHasEnded2", 1);
    prefs->SetInt("TutorialProgress2", 3);
    // Below a thousand the price is written in full, so 300 reads "300".
    Load(/*money*/ 100, /*price*/ 300);
    // Entered again after the end: the price shows at once, not "Upgrade".
    EXPECT_EQ(PriceText(), "300");
    EXPECT_FALSE(Shown("condition"));
    struct Case {
        int64_t collect;
        bool enabled;
    };
    // 100 -> 299 (one short) -> 300 (exactly the price) -> 200 (spent below it again).
    for (const Case& c : {Case{199, false}, Case{1, true}, Case{-100, false}}) {
        SCOPED_TRACE(c.collect);
        MoneyHandler& wallet = *MoneyHandler::Instance();
        // A negative amount stands for spending. MoneySpend takes a positive sum, so -100 is
        // passed on as 100.
        if (c.collect > 0) wallet.MoneyCollected(c.collect);
        else wallet.MoneySpend(-c.collect);
        test::RunFrames(*rt, 10);
        EXPECT_EQ(MoveOnEnabled(), c.enabled);
        EXPECT_EQ(Shown("arrow"), c.enabled);
    }
    // Losing the money again turns off the button and the arrow but does not take the tutorial
    // step back.
    EXPECT_EQ(TutorialStep(), 4);  // asked for when the price was reached
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 200);  // moving on never spends; nothing was spent here either
}

TEST_F(SceneMapHandlerTest, EachRestaurantRecordsItselfAsTheOneToResume) {
    // Starts from another restaurant's number, so reading 2 afterwards proves that the value was
    // overwritten.
    prefs->SetInt("CurrentScene", 1);
    Load();
    EXPECT_EQ(prefs->GetInt("CurrentScene", -1), kMapScene);
}

TEST_F(SceneMapHandlerTest, OpeningThePanelGrowsItFromNothing) {
    Load();
    ASSERT_FALSE(Shown("panel"));
    map->OpenPanel();
    EXPECT_TRUE(Shown("panel"));
    // Read before any frame has run: the panel is already active, but its scale is still zero.
    EXPECT_EQ(Obj("panel")->transform().localScale(), glm::vec3(0.0f));
    test::RunFrames(*rt, 8);  // 0.1 s and a frame
    EXPECT_EQ(Obj("panel")->transform().localScale(), glm::vec3(1.0f));
}

TEST(LoadingSceneLoaderTest, ResumesTheSavedRestaurantOrTheFirstWithAReason) {
    struct Case {
        const char* name;
        // nullopt means that the key is not saved at all, which is a normal first start and gives
        // no reason text.
        std::optional<PrefsValue> saved;
        int scene;
        std::string why;
    };
    // The scene count of 4 includes the loading scene at 0, which leaves 1 to 3 as restaurants. A
    // refused value falls back to 1 and says why.
    const Case cases[] = {
        {"fresh install", std::nullopt, 1, ""},
        {"the second restaurant", PrefsValue(int32_t{2}), 2, ""},
        {"the last restaurant", PrefsValue(int32_t{3}), 3, ""},
        {"the loading scene itself", PrefsValue(int32_t{0}), 1,
         "the saved \"CurrentScene\" is 0, which names no restaurant (1 to 3)"},
        {"negative", PrefsValue(int32_t{-4}), 1, "the saved \"CurrentScene\" is -4, which names no restaurant (1 to 3)"},
        {"past the list", PrefsValue(int32_t{999}), 1,
         "the saved \"CurrentScene\" is 999, which names no restaurant (1 to 3)"},
        {"text", PrefsValue(std::string("2")), 1, "the saved \"CurrentScene\" is not a whole number"},
        {"a float", PrefsValue(2.0f), 1, "the saved \"CurrentScene\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPrefsStore prefs;
        if (c.saved) {
            // The variant holds one type, so just one of these three lines writes. Using the
            // matching setter keeps the stored type, which matters because the text "2" and the
            // float 2.0 are refused although both look like a valid number.
            if (const auto* i = std::get_if<int32_t>(&*c.saved)) prefs.SetInt("CurrentScene", *i);
            if (const auto* f = std::get_if<float>(&*c.saved)) prefs.SetFloat("CurrentScene", *f);
            if (const auto* s = std::get_if<std::string>(&*c.saved)) prefs.SetString("CurrentScene", *s);
        }
        // Fresh for each case, so a reason left from an earlier case cannot hide a missing one.
        std::string why;
        EXPECT_EQ(LoadingSceneLoader::SceneToResume(prefs, /*sceneCount*/ 4, why), c.scene);
        EXPECT_EQ(why, c.why);
    }
}

TEST(LoadingSceneLoaderTest, TheSliderShowsTheProgressOverNineTenths) {
    struct Case {
        float progress, value;
    };
    // Progress is divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, and 1.0 would give
    // about 1.11 but stops at 1. NaN has to become 0.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.45f, 0.5f}, Case{0.9f, 1.0f}, Case{1.0f, 1.0f}, Case{-1.0f, 0.0f},
                          Case{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(c.progress);
        // Allows for rounding, since 0.45 / 0.9 need not come out as exactly 0.5f.
        EXPECT_FLOAT_EQ(LoadingSceneLoader::SliderValue(c.progress), c.value);
    }
}

}  // namespace
}  // namespace fizz
