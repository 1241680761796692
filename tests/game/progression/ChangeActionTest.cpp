// The change actions as scene data assets: each raises its one bus event (or none), with the
// kind and multiplier it was given, and one asset named from several lists is one shared object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/presentation/TutorialManager.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/OnChangeAction.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Loads a scene holding one asset per change action, a tutorial manager and a controller, then
// compares what the event bus raised with what was expected. The fixture's Load has to run first:
// it builds the runtime, loads the scene and, when there is a bus, subscribes handlers that turn
// raised events into strings in log. Tests find an action by its asset name and call it directly,
// or let TutorialManager run it over several frames. MilestoneController adds nothing to
// ButtonBaseClass; it gives the scene JSON a concrete behaviour to name.
class MilestoneController final : public ButtonBaseClass {};

// Adds the test's controller to the game's own types under the name the scene JSON uses. Inherits
// ties it to ButtonBaseClass, whose fields, such as levelChangeActions, the JSON fills in.
void RegisterWithController(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<MilestoneController>("MilestoneController").Inherits<ButtonBaseClass>();
}

// Asset names equal their type names, so a test can look an action up by type. UnlockRoomAction is
// named from four lists on purpose: both tutorials, the level list and the star list. That is what
// the sharing test relies on.
nlohmann::json ActionsScene(bool withBus) {
    auto scene = nlohmann::json::parse(R"({
      "assets": {
        "LevelEndAction": {"type": "LevelEndAction"},
        "UnlockCokeTableAction": {"type": "UnlockCokeTableAction"},
        "UnlockCustomerStand": {"type": "UnlockCustomerStand"},
        "UnlockMapButton": {"type": "UnlockMapButton"},
        "UnlockRoomAction": {"type": "UnlockRoomAction"},
        "UnlockTableFries": {"type": "UnlockTableFries"},
        "UnlockWorkerAction": {"type": "UnlockWorkerAction"},
        "UpgradeCleanSpeedAction": {"type": "UpgradeCleanSpeedAction"},
        "UpgradeCustomerSpeed": {"type": "UpgradeCustomerSpeed"},
        "UpgradeFriesSpeed": {"type": "UpgradeFriesSpeed"},
        "UpgradeNotification": {"type": "UpgradeNotification", "fields": {"UpgradeNotification": "Tables shine!"}},
        "UpgradeProcessorProfit": {"type": "UpgradeProcessorProfit", "fields": {"type": "Fries", "multiplier": 2.5}},
        "UpgradeProcessorSpeed": {"type": "UpgradeProcessorSpeed", "fields": {"type": "Cola", "multiplier": 3}},
        "UpgradeWorkerSpeed": {"type": "UpgradeWorkerSpeed"}
      },
      "objects": [
        {"id": "tm", "behaviours": [{"type": "TutorialManager", "fields": {"tutorials": [
          {"onChangeActions": ["asset:UnlockRoomAction", "asset:UpgradeWorkerSpeed"]},
          {"onChangeActions": ["asset:UnlockRoomAction"]}
        ]}}]},
        {"id": "controller", "behaviours": [{"type": "MilestoneController", "fields": {
          "typeOfDemand": "Burger",
          "levelChangeActions": [{"LevelIndexToAct": 5, "Actions": ["asset:UnlockRoomAction", "asset:UpgradeNotification"]}],
          "starChangeActions": [{"StarIndexToAct": 1, "Actions": ["asset:UnlockRoomAction"]}]}}]}
      ]
    })");
    // The innermost pair of braces makes the object and the pair around it makes the array. With
    // one pair fewer, nlohmann would read "behaviours" as a plain object instead of an array of
    // one.
    if (withBus) scene["objects"].push_back({{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}});
    return scene;
}

class ChangeActionTest : public ::testing::Test {
protected:
    void Load(bool withBus = true) {
        RuntimeOptions options;
        options.registerTypes = RegisterWithController;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, ActionsScene(withBus), "actions", 1));
        // Subscribing comes after the load because the bus is itself a scene object; anything
        // raised during the load therefore goes unlogged. Without a bus the pointer is null and
        // nothing is subscribed.
        if (EventManager* bus = EventManager::Instance()) Listen(*bus);
    }

    // Every event an action could raise writes one line.
    void Listen(EventManager& bus) {
        // Counts up across all three kinds of subscription, so no two handlers share the same pair
        // of owner and key.
        int key = 0;
        // The handler outlives this call, so it copies name; a reference would dangle as soon as
        // plain returns. The outer lambda may capture by reference because it is used only inside
        // Listen.
        auto plain = [&](EventManager::Event<>& event, std::string name) {
            event.Subscribe(Handler<>::Make(this, key++, [this, name] { log.push_back(name); }));
        };
        auto byDemand = [&](EventManager::Event<DemandableType, float>& event, std::string name) {
            event.Subscribe(
                Handler<DemandableType, float>::Make(this, key++, [this, name](DemandableType t, float m) {
                    // std::to_string prints a float with six decimals, so kind 3 with multiplier
                    // 2.5 is logged as "(3, 2.500000)". The expected strings must use the same
                    // form.
                    log.push_back(name + "(" + std::to_string(static_cast<int>(t)) + ", " +
                                  std::to_string(m) + ")");
                }));
        };
        plain(bus.OnWorkerUnlocked, "OnWorkerUnlocked");
        plain(bus.OnCustomerStandUnlocked, "OnCustomerStandUnlocked");
        plain(bus.OnMapButtonUnlocked, "OnMapButtonUnlocked");
        plain(bus.OnBurgerTableUnlocked, "OnBurgerTableUnlocked");
        plain(bus.OnFriesTableUnlocked, "OnFriesTableUnlocked");
        plain(bus.OnCokeTableUnlocked, "OnCokeTableUnlocked");
        plain(bus.OnUpgradeWorkerCleanSpeed, "OnUpgradeWorkerCleanSpeed");
        plain(bus.OnUpgradeFriesTableEatSpeed, "OnUpgradeFriesTableEatSpeed");
        plain(bus.OnUpgradeMoneyProfitBurger, "OnUpgradeMoneyProfitBurger");
        plain(bus.OnUpgradeMoneyProfitFries, "OnUpgradeMoneyProfitFries");
        plain(bus.OnUpgradeWorkerSpeed, "OnUpgradeWorkerSpeed");
        plain(bus.OnUpgradeCustomerSpeed, "OnUpgradeCustomerSpeed");
        plain(bus.LevelEnd, "LevelEnd");
        byDemand(bus.OnProfitUpgradeProcessors, "OnProfitUpgradeProcessors");
        byDemand(bus.OnSpeedUpgradeProcessors, "OnSpeedUpgradeProcessors");
        bus.OnNotificationCalled.Subscribe(Handler<const std::string&>::Make(
            this, key++, [this](const std::string& text) { log.push_back("OnNotificationCalled " + text); }));
    }

    // The cast gives null for an asset that is not an OnChangeAction, so a wrongly registered type
    // shows up as a null pointer. The caller does not own the result; it belongs to the runtime's
    // scene and must not be used after rt is gone.
    OnChangeAction* Action(const std::string& name) {
        return dynamic_cast<OnChangeAction*>(rt->activeScene()->FindAsset(name));
    }

    std::unique_ptr<Runtime> rt;
    // Holds the raised events in the order they came, which lets a test check order as well as
    // content.
    std::vector<std::string> log;
};

TEST_F(ChangeActionTest, EachActionRaisesItsOneEvent) {
    Load();
    // An empty list means that the action must raise none of the events Listen subscribes to. The
    // numbers in the two processor rows are the integer values of the demand kinds: Fries is 3 and
    // Cola is 1. Reordering that enum would break these rows.
    const struct {
        const char* action;
        std::vector<std::string> raised;
    } cases[] = {
        {"LevelEndAction", {"LevelEnd"}},
        {"UnlockCokeTableAction", {"OnCokeTableUnlocked"}},
        {"UnlockCustomerStand", {"OnCustomerStandUnlocked"}},
        {"UnlockMapButton", {"OnMapButtonUnlocked"}},
        {"UnlockRoomAction", {"OnBurgerTableUnlocked"}},
        {"UnlockTableFries", {"OnFriesTableUnlocked"}},
        {"UnlockWorkerAction", {"OnWorkerUnlocked"}},
        {"UpgradeCleanSpeedAction", {"OnUpgradeWorkerCleanSpeed"}},
        {"UpgradeCustomerSpeed", {"OnUpgradeCustomerSpeed"}},
        {"UpgradeFriesSpeed", {}},
        {"UpgradeNotification", {}},  // carries a notice; only a controller shows it
        {"UpgradeProcessorProfit", {"OnProfitUpgradeProcessors(3, 2.500000)"}},
        {"UpgradeProcessorSpeed", {"OnSpeedUpgradeProcessors(1, 3.000000)"}},
        {"UpgradeWorkerSpeed", {"OnUpgradeWorkerSpeed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        OnChangeAction* action = Action(c.action);
        ASSERT_NE(action, nullptr);
        // Without the clear, a case would also see the events of the cases before it.
        log.clear();
        action->OnActionChanged();
        // Comparing the whole log catches an extra event as well as a missing or wrong one.
        EXPECT_EQ(log, c.raised);
    }
    EXPECT_EQ(Action("UpgradeNotification")->UpgradeNotification, "Tables shine!");
    // An action whose asset sets no notice keeps an empty string there.
    EXPECT_EQ(Action("UnlockRoomAction")->UpgradeNotification, "");
}

TEST_F(ChangeActionTest, OneAssetNamedInSeveralListsIsSharedAndRunsEachTime) {
    Load();
    TutorialManager& tm = *TutorialManager::Instance();
    ASSERT_EQ(tm.tutorials.size(), 2u);
    // Compares pointers, not contents: two equal copies of the asset would fail here.
    EXPECT_EQ(tm.tutorials[0].onChangeActions[0], Action("UnlockRoomAction"));
    EXPECT_EQ(tm.tutorials[1].onChangeActions[0], tm.tutorials[0].onChangeActions[0]);
    // Looked up by the base type, although the object carries the derived MilestoneController.
    auto* controller = test::Find<ButtonBaseClass>(*rt, "controller");
    ASSERT_EQ(controller->levelChangeActions.size(), 1u);
    EXPECT_EQ(controller->levelChangeActions[0].LevelIndexToAct, 5);
    EXPECT_EQ(controller->levelChangeActions[0].Actions[0], Action("UnlockRoomAction"));
    EXPECT_EQ(controller->levelChangeActions[0].Actions[1]->UpgradeNotification, "Tables shine!");
    EXPECT_EQ(controller->starChangeActions[0].Actions[0], Action("UnlockRoomAction"));
    // Through both steps of the tutorial: a list runs its actions in order, and the shared
    // action raises again from the second list.
    tm.StartTutorial(0);
    // Eight frames at 60 per second are about 0.13 s, which gives the manager time to run the
    // step's actions before the next tutorial starts.
    for (int f = 0; f < 8; ++f) rt->Frame(1.0f / 60.0f);
    tm.StartTutorial(1);
    for (int f = 0; f < 8; ++f) rt->Frame(1.0f / 60.0f);
    // Exactly three lines: two from the first list and one from the second. The controller's lists
    // name the room action too, but no level or star change happens here, so they add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"OnBurgerTableUnlocked", "OnUpgradeWorkerSpeed",
                                             "OnBurgerTableUnlocked"}));
}

TEST_F(ChangeActionTest, WithoutABusInTheSceneAnActionDoesNothing) {
    Load(false);
    // Covers a plain unlock, an upgrade that carries a kind and a multiplier, and the level end;
    // each call has to return normally with no bus to raise on.
    for (const char* name : {"UnlockWorkerAction", "UpgradeProcessorProfit", "LevelEndAction"}) {
        ASSERT_NE(Action(name), nullptr);
        Action(name)->OnActionChanged();
    }
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace fizz
