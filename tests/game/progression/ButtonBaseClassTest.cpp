// The station upgrade controllers: the whole order of a purchase through the station panel, the
// moment and key prefix of each controller's track, the delayed arrow, the milestones, the
// profit and speed upgrades by kind, and leaving the registry and the track.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/InputHandler.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Adds nothing to its base. It gives the scenes a registered type name for a plain station, which
// lets a test look at the track the station was handed.
class FixtureTable final : public ProcessableBaseClass {};

void RegisterButtonTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<FixtureTable>("FixtureTable").Inherits<ProcessableBaseClass>();
}

// Price 100 rising by half per level; stars at levels 2, 4 and 5 (the last level).
json ButtonTrackData(int maxLevel = 5) {
    // The factors are the same for each star count, so the expected numbers do not depend on which
    // entry is picked: the first upgrade takes the price from 100 to 150 and doubles the revenue.
    // The field names have to be spelled exactly as here, "basePirce" included.
    return {{"type", "UpgradeData"},
            {"fields",
             {{"ContentName", "Burger Table"},
              {"baseRevenueAmount", 10},
              {"basePirce", 100},
              {"baseWorkTime", 4},
              {"baseCustomerWorkTime", 3},
              {"MaxLevel", maxLevel},
              {"TotalStarCount", 3},
              {"StarPositions", {2, 4, 5}},
              {"priceMultiplierByStarCount", {1.5, 1.5, 1.5, 1.5}},
              {"revenueMultiplierByStarCount", {2, 2, 2, 2}}}}};
}

// Builds an object with one controller. The arrow is referred to by the id plus "Arrow", so the
// scene needs a matching AddArrow call. Entries in extra are merged last and replace the defaults,
// which is how a test can set upgData to null.
json Controller(const std::string& type, const std::string& id, const std::string& kind,
                json extra = json::object()) {
    json fields = {{"typeOfDemand", kind}, {"arrowUpIcon", "@" + id + "Arrow"}, {"upgData", "asset:data"}};
    fields.update(extra);
    return {{"id", id}, {"behaviours", {{{"type", type}, {"fields", fields}}}}};
}

// The parts each test needs, without a controller. The money is the first-time amount, which
// becomes the balance because the tests start with an empty store.
json BaseScene(int money) {
    return {{"assets", {{"data", ButtonTrackData()}}},
            {"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "wallet"},
               {"behaviours", {{{"type", "MoneyHandler"}, {"fields", {{"firstTimeMoneyAmount", money}}}}}}},
              {{"id", "registry"}, {"behaviours", {{{"type", "ManagerHolder"}}}}}}}};
}

// Changes the given scene. The arrow starts inactive, so an active one proves that a controller
// has switched it on.
void AddArrow(json& scene, const std::string& id) {
    scene["objects"].push_back({{"id", id + "Arrow"}, {"active", false}});
}

class ControllerTest : public ::testing::Test {
protected:
    // Starts over on each call with a new runtime and an empty store, so levels and money from one
    // case cannot reach the next. The log is not cleared. A failed ASSERT leaves only this helper,
    // not the test.
    void Load(const json& scene) {
        rt.reset();
        prefs = std::make_shared<MemoryPrefsStore>();
        RuntimeOptions options;
        options.registerTypes = RegisterButtonTestTypes;
        options.prefs = prefs;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, scene, "controllers", 1));
        rt->Frame(test::kFrameStep);
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    // Asks for the base class, so one helper serves the burger, coke and fries controllers. The id
    // must exist in the scene, since the object is dereferenced.
    ButtonBaseClass* Ctl(const std::string& id) { return Obj(id)->GetComponent<ButtonBaseClass>(); }
    EventManager& Bus() { return *EventManager::Instance(); }
    MoneyHandler& Wallet() { return *MoneyHandler::Instance(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Frame(test::kFrameStep);
    }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
    // Filled by the event handlers in the order in which the events arrive, so comparing the whole
    // list checks the order as well as the content.
    std::vector<std::string> log;
};

// --- the whole purchase ---

json LabelObject(const std::string& id) { return {{"id", id}, {"behaviours", {{{"type", "Label"}}}}}; }

// Set up so that a single purchase reaches everything at once: level 2 is a level milestone and
// also the first star position, so the first star's milestone runs in the same press. The 500
// units cover the first price of 100.
json PurchaseScene() {
    json scene = BaseScene(500);
    // The profit and map actions carry a notice and the worker action does not, so the log can
    // show that a notice follows its own action. The customer action is used by the tutorial step
    // alone, which makes its event the sign that the step was shown.
    scene["assets"].update(json::parse(R"({
      "profit": {"type": "UpgradeProcessorProfit",
                 "fields": {"type": "Burger", "multiplier": 2, "UpgradeNotification": "Profit x2"}},
      "worker": {"type": "UnlockWorkerAction"},
      "map": {"type": "UnlockMapButton", "fields": {"UpgradeNotification": "Map open!"}},
      "customer": {"type": "UpgradeCustomerSpeed"},
      "firstStep": {"type": "TutorialDataAsset", "fields": {"TutorialIndex": 0}}
    })"));
    // The buy button is wired to the handler's BuyButton call as in a real scene, so the test can
    // press it instead of calling the purchase code directly.
    json panel = {{"id", "panel"},
                  {"active", false},
                  {"children",
                   {LabelObject("price"),
                    LabelObject("name"),
                    LabelObject("level"),
                    LabelObject("revenue"),
                    LabelObject("work"),
                    {{"id", "slider"}, {"behaviours", {{{"type", "Slider"}}}}},
                    {{"id", "buy"},
                     {"behaviours",
                      {{{"type", "Button"},
                        {"fields", {{"onClick", {{{"target", "@ui/InGameUIHandler"}, {"call", "BuyButton"}}}}}}}}}},
                    {{"id", "star0"}, {"behaviours", {{{"type", "Image"}}}}},
                    {{"id", "star1"}, {"behaviours", {{{"type", "Image"}}}}},
                    {{"id", "star2"}, {"behaviours", {{{"type", "Image"}}}}}}}};
    // Refers to the array itself and not to an element, so it stays valid while AddArrow pushes
    // into the same array further down.
    auto& objects = scene["objects"];
    // The single step has no objects to reveal; the event of its action is the only trace it
    // leaves.
    objects.push_back(json::parse(R"({"id": "tm", "behaviours": [{"type": "TutorialManager", "fields":
      {"tutorials": [{"onChangeActions": ["asset:customer"]}]}}]})"));
    objects.push_back({{"id", "ui"},
                       {"behaviours",
                        {{{"type", "InputHandler"}},
                         {{"type", "InGameUIHandler"},
                          {"fields",
                           {{"uiTransform", "@panel"},
                            {"price", "@price"},
                            {"ContentName", "@name"},
                            {"LevelText", "@level"},
                            {"revenueText", "@revenue"},
                            {"workTime", "@work"},
                            {"processSlider", "@slider"},
                            {"buyButton", "@buy"},
                            {"stars", {"@star0", "@star1", "@star2"}}}}}}},
                       {"children", {panel}}});
    objects.push_back(
        {{"id", "table"},
         {"behaviours", {{{"type", "FixtureTable"}, {"fields", {{"demandableType", "Burger"}}}}}}});
    AddArrow(scene, "burger");
    // The level milestone lists two actions and a tutorial request, and the test expects them in
    // that order, followed by the star milestone.
    objects.push_back(
        Controller("BurgerProcessorButton", "burger", "Burger", json::parse(R"({"processables": ["@table"],
          "levelChangeActions": [{"LevelIndexToAct": 2, "Actions": ["asset:profit", "asset:worker"],
                                  "Tutorials": ["asset:firstStep"]}],
          "starChangeActions": [{"StarIndexToAct": 1, "Actions": ["asset:map"]}]})")));
    return scene;
}

TEST_F(ControllerTest, APurchaseThroughThePanelRunsInItsOrder) {
    Load(PurchaseScene());
    ButtonBaseClass& burger = *Ctl("burger");
    UpgradeProcessable& track = *burger.processableData;
    auto text = [&](const char* id) { return Obj(id)->GetComponent<fizz::Label>()->text; };
    // The default of -1 shows up in the log if the key was never written, since no real level or
    // price is negative.
    auto savedLevel = [&] { return prefs->GetInt("BurgerProcessorLevel1", -1); };
    auto savedPrice = [&] { return prefs->GetFloat("BurgerProcessorUpgradePrice1", -1.0f); };
    EventManager& bus = Bus();
    // Logs the level held by the track beside the text on the panel, so the entry shows both the
    // state and what the player sees at that moment.
    bus.OnMoneyChanged.Subscribe(Handler<>::Make(this, 0, [&] {
        log.push_back(fmt::format("money changed: money {}, level {}, panel {}", Wallet().Money(),
                                  track.Level.get(), text("level")));
    }));
    bus.OnProfitUpgradeProcessors.Subscribe(
        Handler<DemandableType, float>::Make(this, 1, [&](DemandableType, float) {
            log.push_back(fmt::format("profit action: level {}, price {}", track.Level.get(),
                                      track.upgradePrice.get()));
        }));
    // The tutorial request is a delayed call; counting the running ones shows it is made after the
    // milestone's last action and before the star milestone.
    size_t callsAtLastAction = 0, callsAtStar = 0;
    // The worker action is the last one of the level milestone, so this count is taken just before
    // the tutorial request. The star handler takes its count before it does anything else, and a
    // difference of exactly one is that request.
    bus.OnWorkerUnlocked.Subscribe(Handler<>::Make(this, 2, [&] {
        log.push_back("worker action");
        callsAtLastAction = rt->tweens().ActiveCount();
    }));
    bus.OnNotificationCalled.Subscribe(Handler<const std::string&>::Make(
        this, 3, [&](const std::string& m) { log.push_back("notice " + m); }));
    bus.OnMapButtonUnlocked.Subscribe(Handler<>::Make(this, 4, [&] {
        callsAtStar = rt->tweens().ActiveCount();
        log.push_back(fmt::format("star action: stars {}, price {}, saved price {}, panel {}",
                                  track.starCount.get(), track.upgradePrice.get(), savedPrice(),
                                  text("level")));
    }));
    bus.OnUpgradeCustomerSpeed.Subscribe(Handler<>::Make(this, 5, [&] { log.push_back("tutorial step 0"); }));

    // A tap on the controller, as the tap detector hands it on, opens the panel on its track.
    InGameUIHandler& ui = *InGameUIHandler::Instance();
    // Raises the tap event directly, so the test needs no pointer input or hit test.
    ui.handler->onClickObj.Raise(&burger.gameObject());
    ASSERT_TRUE(Obj("panel")->activeSelf());
    ASSERT_EQ(ui.data, burger.processableData);
    // The station and the panel must hold the very same track object as the controller. With a
    // copy, the station would not notice later upgrades.
    EXPECT_EQ(Obj("table")->GetComponent<FixtureTable>()->upgradeData, burger.processableData);

    // The press runs the purchase through to the end before it returns; only the tutorial step is
    // still to come.
    ASSERT_TRUE(Obj("buy")->GetComponent<Button>()->Press());
    log.push_back(fmt::format("after the press: panel {}, {}, {}, saved level {}, saved price {}",
                              text("level"), text("revenue"), text("work"), savedLevel(), savedPrice()));
    Frames(10);  // the tutorial's request is shown after its short real-time delay

    // The balance goes from 500 to 400 before the level moves. The price of 150 is 100 times 1.5.
    // The revenue of 40 is 10 doubled by the profit action and doubled again by the upgrade's own
    // factor. The star action still sees the saved price 100, so saving comes after the
    // milestones.
    EXPECT_EQ(
        log,
        (std::vector<std::string>{
            "money changed: money 400, level 1, panel Level .1",  // paid; redrawn at the old level
            "profit action: level 2, price 100",                  // level raised, price not yet
            "notice Profit x2",                                   // right after the action that carries it
            "worker action",                                      // the next action; it has no notice
            "star action: stars 1, price 150, saved price 100, panel Level .1",  // factors applied
            "notice Map open!",
            "after the press: panel Level .2, 40, 4.0s, saved level 2, saved price 150",  // saved, redrawn
            "tutorial step 0",
        }));
    EXPECT_EQ(callsAtStar, callsAtLastAction + 1);
    EXPECT_EQ(PlayStats::Current()->upgrades, 1);
    // The statistics use the bare prefix of the track as key, without the endings that the saved
    // values have.
    EXPECT_EQ(PlayStats::Current()->levels.at("BurgerProcessor"), 2);
}

// --- each controller's prefix and moment ---

TEST_F(ControllerTest, EachControllerBuildsItsTrackUnderItsPrefixAtItsMoment) {
    // The prefix begins the keys of the saved values, so a changed spelling would make the game
    // look under other keys and miss existing progress. The fries controller uses
    // "FriedProcessor", which does not match its type name.
    const struct {
        const char* type;
        const char* prefix;
        bool builtBeforeStart;
    } cases[] = {
        {"BurgerProcessorButton", "BurgerProcessor", true},
        {"CokeProcessor", "CokeProcessor", false},
        {"FriesProcessorButton", "FriedProcessor", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        json scene = BaseScene(0);
        scene["objects"].push_back(
            {{"id", "table"},
             {"behaviours", {{{"type", "FixtureTable"}, {"fields", {{"demandableType", "Cola"}}}}}}});
        AddArrow(scene, "c");
        // The kind is Cola for all three types, which shows that the prefix comes from the
        // controller type and not from the kind it serves.
        scene["objects"].push_back(Controller(c.type, "c", "Cola", {{"processables", {"@table"}}}));
        // The runtime is built here and not through Load, because the listener has to be added
        // before the scene is loaded and the test needs its own hold on the store.
        RuntimeOptions options;
        options.registerTypes = RegisterButtonTestTypes;
        options.prefs = std::make_shared<MemoryPrefsStore>();
        rt = std::make_unique<Runtime>(options);
        // Every object is created and enabled, none started yet.
        bool built = false, registered = false;
        // Neither expected price is -1, so a listener that never ran would be noticed.
        int64_t priceBeforeStart = -1;
        rt->AddSceneLoadedListener([&](Scene& s) {
            auto* ctl = s.FindByFileId("c")->GetComponent<ButtonBaseClass>();
            built = ctl->processableData != nullptr;
            registered = ManagerHolder::Instance()->currentProcessableUpgraders.size() == 1;
            priceBeforeStart = ctl->GetPrice();
        });
        ASSERT_TRUE(rt->LoadSceneFromJson(scene, "moment", nullptr, 1));
        EXPECT_EQ(built, c.builtBeforeStart);
        EXPECT_TRUE(registered);  // enabled before the track is made
        // Without a track the price reads as 0, so asking a controller too early is allowed but
        // gives no real price.
        EXPECT_EQ(priceBeforeStart, c.builtBeforeStart ? 100 : 0);
        ButtonBaseClass& ctl = *Ctl("c");
        ASSERT_NE(ctl.processableData, nullptr);
        EXPECT_EQ(ctl.processableData->PlayerPrefName, c.prefix);
        EXPECT_TRUE(options.prefs->HasKey(std::string(c.prefix) + "Level1"));
        EXPECT_EQ(Obj("table")->GetComponent<FixtureTable>()->upgradeData, ctl.processableData);
        EXPECT_EQ(ctl.GetPrice(), 100);
    }
}

TEST_F(ControllerTest, WithoutDesignerDataNoTrackIsMadeAndTheArrowStaysHidden) {
    // The balance would cover the price of 100 ten times, so the arrow can only stay hidden
    // because there is no track.
    json scene = BaseScene(1000);
    AddArrow(scene, "c");
    scene["objects"].push_back(Controller("BurgerProcessorButton", "c", "Burger", {{"upgData", nullptr}}));
    Load(scene);
    Frames(2);
    EXPECT_EQ(Ctl("c")->processableData, nullptr);
    EXPECT_EQ(Ctl("c")->GetPrice(), 0);
    EXPECT_FALSE(Obj("cArrow")->activeSelf());
    Ctl("c")->OnClick();  // nothing to show, nothing breaks
}

// --- the arrow ---

TEST_F(ControllerTest, TheArrowFollowsTheBalanceOnRealTimeShortlyAfterEachChange) {
    // Nothing is bought, so the price stays 100 and the first two rows test both sides of the
    // limit. With a last level of 1 a new track is already at its end. A time scale of 0 would
    // hold the check back for good if it ran on scaled time.
    const struct {
        const char* name;
        int64_t money;
        float timeScale;
        int maxLevel;
        bool shown;
    } cases[] = {
        {"one unit short", 99, 1.0f, 5, false},
        {"exactly the price", 100, 1.0f, 5, true},
        {"during an advertisement", 100, 0.0f, 5, true},
        {"during double speed", 100, 1.5f, 5, true},
        {"at the last level whatever the balance", 1000000, 1.0f, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json scene = BaseScene(0);
        // Replaces the whole track data, so the last level is the only thing that differs between
        // the rows.
        scene["assets"]["data"] = ButtonTrackData(c.maxLevel);
        AddArrow(scene, "c");
        scene["objects"].push_back(Controller("CokeProcessor", "c", "Cola"));
        Load(scene);
        Frames(1);
        // The balance is still 0 here, so the later change can only come from the money collected
        // below.
        ASSERT_FALSE(Obj("cArrow")->activeSelf());
        rt->time().SetTimeScale(c.timeScale);
        Wallet().MoneyCollected(c.money);
        EXPECT_FALSE(Obj("cArrow")->activeSelf());  // not at once
        // The two frames add up to 0.011 s. The first ends at 0.005 s, short of the 0.01 s delay,
        // and the second crosses it.
        rt->Frame(0.005f);
        EXPECT_FALSE(Obj("cArrow")->activeSelf());  // not before 0.01 s
        rt->Frame(0.006f);
        EXPECT_EQ(Obj("cArrow")->activeSelf(), c.shown);
        // And back when the money is spent.
        Wallet().MoneySpend(c.money);
        // One frame longer than the delay is enough for the check after the spending.
        rt->Frame(0.011f);
        EXPECT_FALSE(Obj("cArrow")->activeSelf());
    }
}

// --- milestones ---

TEST_F(ControllerTest, MilestonesRunWhereTheirLevelOrStarCountIsReached) {
    json scene = BaseScene(0);
    scene["assets"].update(json::parse(R"({
      "a": {"type": "UnlockWorkerAction", "fields": {"UpgradeNotification": "A"}},
      "b": {"type": "UnlockCokeTableAction"},
      "c": {"type": "UnlockTableFries", "fields": {"UpgradeNotification": "C"}},
      "star": {"type": "UnlockMapButton", "fields": {"UpgradeNotification": "S"}}
    })"));
    AddArrow(scene, "k");
    // The entries are out of level order and level 3 appears twice, so the test shows that each
    // entry is matched by its number, and that a match does not end the search. The first star has
    // no entry and must pass without effect.
    scene["objects"].push_back(Controller("BurgerProcessorButton", "k", "Burger", json::parse(R"({
      "levelChangeActions": [
        {"LevelIndexToAct": 3, "Actions": ["asset:a", "asset:b"]},
        {"LevelIndexToAct": 2, "Actions": ["asset:c"]},
        {"LevelIndexToAct": 3, "Actions": ["asset:c", "asset:a"]}],
      "starChangeActions": [{"StarIndexToAct": 2, "Actions": ["asset:star"]},
                            {"StarIndexToAct": 3, "Actions": ["asset:b"]}]})")));
    Load(scene);
    EventManager& bus = Bus();
    // All handlers here have the same owner, so each takes its own number.
    int key = 0;
    for (auto [event, name] :
         {std::pair{&bus.OnWorkerUnlocked, "a"}, std::pair{&bus.OnCokeTableUnlocked, "b"},
          std::pair{&bus.OnFriesTableUnlocked, "c"}, std::pair{&bus.OnMapButtonUnlocked, "star"}}) {
        // A plain copy that the lambda can capture; capturing a structured binding is standard
        // only from C++20 on.
        std::string n = name;
        event->Subscribe(Handler<>::Make(this, key++, [this, n] { log.push_back(n); }));
    }
    bus.OnNotificationCalled.Subscribe(Handler<const std::string&>::Make(
        this, key++, [this](const std::string& m) { log.push_back("notice " + m); }));
    // The track is upgraded directly, without panel or payment. The balance is 0, so paying is not
    // part of Upgrade itself.
    UpgradeProcessable& track = *Ctl("k")->processableData;
    const std::vector<std::vector<std::string>> expected = {
        {"c", "notice C"},  // level 2 (it also earns the first star, which has no milestone)
        {"a", "notice A", "b", "c", "notice C", "a", "notice A"},  // level 3: both entries, in list order
        {"star", "notice S"},                                      // level 4: the second star
        {"b"},                                                     // level 5: the third star
    };
    // Row i belongs to level i + 2, because a new track starts at level 1. The log is cleared
    // first, so each row holds only what its own upgrade caused.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 2));
        log.clear();
        track.Upgrade();
        EXPECT_EQ(log, expected[i]);
    }
}

// --- profit and speed by kind ---

TEST_F(ControllerTest, ProfitAndSpeedUpgradesChangeOnlyTheTrackOfTheirKind) {
    // The cola row drops the fraction of its factor: 2.5 counts as 2, so 10 becomes 20 and not 25.
    // The speed row has a factor of 3, yet the work time only goes from 4 to 2. With nullType no
    // track matches and all values stay as they were.
    const struct {
        const char* name;
        bool profit;
        DemandableType kind;
        float multiplier;
        float revenue[3];  // burger, cola, fries
        float work[3];
    } cases[] = {
        {"profit for cola keeps the whole part", true, DemandableType::Cola, 2.5f, {10, 20, 10}, {4, 4, 4}},
        {"profit for fries", true, DemandableType::Fries, 3.0f, {10, 10, 30}, {4, 4, 4}},
        {"speed halves whatever the figure", false, DemandableType::Burger, 3.0f, {10, 10, 10}, {2, 4, 4}},
        {"a kind without a controller", true, DemandableType::nullType, 2.0f, {10, 10, 10}, {4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json scene = BaseScene(0);
        // The order must match the columns of revenue and work in the table above, since the
        // checks use one index for both.
        const char* ids[] = {"burger", "cola", "fries"};
        for (const char* id : ids) AddArrow(scene, id);
        scene["objects"].push_back(Controller("BurgerProcessorButton", "burger", "Burger"));
        scene["objects"].push_back(Controller("CokeProcessor", "cola", "Cola"));
        scene["objects"].push_back(Controller("FriesProcessorButton", "fries", "Fries"));
        Load(scene);
        if (c.profit)
            Bus().UpgradeProcessorProfit(c.kind, c.multiplier);
        else
            Bus().UpgradeProcessorSpeed(c.kind, c.multiplier);
        // Checks all three tracks for both values, so an upgrade that reached the wrong track or
        // changed the wrong value is found too.
        for (int i = 0; i < 3; ++i) {
            const UpgradeProcessable& track = *Ctl(ids[i])->processableData;
            EXPECT_EQ(track.revenueAmount.get(), c.revenue[i]) << ids[i];
            EXPECT_EQ(track.workTime.get(), c.work[i]) << ids[i];
        }
    }
}

// --- leaving ---

TEST_F(ControllerTest, ADisabledControllerLeavesTheRegistryAndTheEventsAndADestroyedOneItsTrack) {
    // The burger controller gets a milestone at level 2 that sends a notice. The last part of the
    // test uses it to see whether milestones still run after the controller is gone.
    json scene = BaseScene(0);
    scene["assets"]["note"] = {{"type", "UpgradeNotification"},
                               {"fields", {{"UpgradeNotification", "Level 2!"}}}};
    AddArrow(scene, "burger");
    AddArrow(scene, "cola");
    scene["objects"].push_back(
        Controller("BurgerProcessorButton", "burger", "Burger",
                   {{"levelChangeActions", {{{"LevelIndexToAct", 2}, {"Actions", {"asset:note"}}}}}}));
    scene["objects"].push_back(Controller("CokeProcessor", "cola", "Cola"));
    Load(scene);
    ManagerHolder& registry = *ManagerHolder::Instance();
    // The sum of the prices of the registered controllers, here 100 for burger and 100 for cola.
    EXPECT_EQ(registry.GetCurrentPayments(), 200.0f);

    ButtonBaseClass& burger = *Ctl("burger");
    burger.SetEnabled(false);
    EXPECT_EQ(registry.GetCurrentPayments(), 100.0f);  // the rich visitor no longer counts it
    // Sent while the controller is disabled, so the revenue must stay at 10 and not become 20.
    Bus().UpgradeProcessorProfit(DemandableType::Burger, 2.0f);
    EXPECT_EQ(burger.processableData->revenueAmount.get(), 10.0f);
    // 1000 is enough for either upgrade. The cola arrow proves that the delayed check has run, so
    // the hidden burger arrow is not just late.
    Wallet().MoneyCollected(1000);
    Frames(2);
    EXPECT_FALSE(Obj("burgerArrow")->activeSelf());
    EXPECT_TRUE(Obj("colaArrow")->activeSelf());
    // Enabling must register the controller again exactly once; a double entry would give 300.
    burger.SetEnabled(true);
    EXPECT_EQ(registry.GetCurrentPayments(), 200.0f);

    // The stations may keep the track after the controller is gone; its milestones do not run.
    std::shared_ptr<UpgradeProcessable> track = burger.processableData;
    Bus().OnNotificationCalled.Subscribe(
        Handler<const std::string&>::Make(this, 0, [this](const std::string& m) { log.push_back(m); }));
    // A frame runs after the destroy before anything is checked. The shared pointer taken above
    // keeps the track alive, so its subscriber lists can still be read.
    Obj("burger")->Destroy();
    Frames(1);
    EXPECT_EQ(track->OnLevelChanged.Count(), 0u);
    EXPECT_EQ(track->OnStarChanged.Count(), 0u);
    // Takes the track to level 2, where the milestone would send its notice if the controller were
    // still listening.
    track->Upgrade();
    EXPECT_TRUE(log.empty());
    // The remaining 100 is the price of cola alone. The burger track now asks 150, so a controller
    // left in the registry would show in the sum.
    EXPECT_EQ(registry.GetCurrentPayments(), 100.0f);
}

}  // namespace
}  // namespace fizz
