// The bus: every raise reaches its own event, handler identity and duplicates, last-equal removal,
// the snapshot a raise walks, and handlers whose object is destroyed before or during a raise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// A plain struct, not a scene object. Its two methods let a test tell apart handlers that share a
// target but differ in method. The log is borrowed from the fixture, so calls from several
// listeners land in one list in the order they happened.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    void Hit() { log->push_back(name); }
    void Other() { log->push_back(name + ".Other"); }
};

// A subscriber that never unsubscribes: only the bus's own check keeps it from being called once gone.
int strayCalls = 0;
class StrayListener : public Behaviour {
public:
    // The count lives outside the object, so it can still be read after the listener has been
    // destroyed.
    void Heard() { ++strayCalls; }
};

// Raises OnMoneyChanged from its destroyed hook, when earlier-destroyed objects are already gone.
class RaiseOnDestroy : public Behaviour {
protected:
    void OnDestroy() override {
        // This hook also runs when a whole scene is torn down, and the bus may have gone first, so
        // the instance is checked before raising.
        if (auto* bus = EventManager::Instance()) bus->MoneyChanged();
    }
};

// Scenes name their behaviours by string, so the two test types are registered next to the game's
// own before any scene that uses them is loaded.
void RegisterTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<StrayListener>("StrayListener");
    r.Behaviour<RaiseOnDestroy>("RaiseOnDestroy");
}

// Each test gets a fresh runtime whose scene holds nothing but the bus, so no game object listens
// in and the logs contain only what the test subscribed.
class EventBus : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.registerTypes = RegisterTestTypes;
        rt = std::make_unique<Runtime>(options);
        nlohmann::json scene = {{"objects", {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}}}}};
        ASSERT_TRUE(rt->LoadSceneFromJson(scene, "bus.json"));
        bus = EventManager::Instance();
        ASSERT_NE(bus, nullptr);
    }
    std::unique_ptr<Runtime> rt;
    // Borrowed from the loaded scene. Loading another scene destroys this bus, so a test that does
    // so must fetch the instance again before using it.
    EventManager* bus = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventBus, EveryRaiseReachesItsOwnEventOnly) {
    // A row takes its counter as an argument instead of capturing it, because the counters are
    // created after the table, once its size is known.
    struct Pair {
        const char* name;
        std::function<void(int&)> subscribe;
        std::function<void()> raise;
    };
    EventManager& b = *bus;
    // One counter per event; the handler key tells the 31 handlers on the one target apart.
    auto on = [&](auto& event, int key) {
        // The key is copied because the returned lambda outlives this call. The event is held by
        // reference, which stays valid because it is a member of the bus.
        return [&event, key, this](int& counter) {
            using H = typename std::remove_reference_t<decltype(event)>::HandlerType;
            event.Subscribe(H::Make(this, key, [&counter](auto...) { ++counter; }));
        };
    };
    // OnPlayer only needs some object to pass along, and the bus's own is at hand.
    GameObject* someObject = &bus->gameObject();
    // Each row needs a key of its own. Two rows call overloads of MoneyCollected: without
    // arguments it raises OnMoneyCollected, and with a transform and an amount it raises
    // OnMoneyChangedWPos, so a mix-up between them shows here.
    const std::vector<Pair> pairs = {
        {"OnPrepareLevel", on(b.OnPrepareLevel, 1), [&] { b.PrepareLevel(); }},
        {"LevelCompleted", on(b.LevelCompleted, 2), [&] { b.Level_Complete(); }},
        {"LevelFailed", on(b.LevelFailed, 3), [&] { b.Level_Failed(); }},
        {"OnMiniGame", on(b.OnMiniGame, 4), [&] { b.MiniGame(); }},
        {"OnPlayer", on(b.OnPlayer, 5), [&] { b.Player(someObject); }},
        {"OnLevelProgressValueChanged", on(b.OnLevelProgressValueChanged, 6),
         [&] { b.ChangeLevelProgressValue(0, 1, 0.5f); }},
        {"OnBaleProgressValueChanged", on(b.OnBaleProgressValueChanged, 7),
         [&] { b.ChangeBaleProgressValue(0, 1, 0.5f); }},
        {"OnWorkerUnlocked", on(b.OnWorkerUnlocked, 8), [&] { b.UnlockWorker(); }},
        {"OnCustomerStandUnlocked", on(b.OnCustomerStandUnlocked, 9), [&] { b.UnlockCustomerStand(); }},
        {"OnMapButtonUnlocked", on(b.OnMapButtonUnlocked, 10), [&] { b.MapButtonUnlocked(); }},
        {"OnBurgerTableUnlocked", on(b.OnBurgerTableUnlocked, 11), [&] { b.UnlockBurgerTable(); }},
        {"OnFriesTableUnlocked", on(b.OnFriesTableUnlocked, 12), [&] { b.UnlockFriesTable(); }},
        {"OnCokeTableUnlocked", on(b.OnCokeTableUnlocked, 13), [&] { b.CokeTableUnlocked(); }},
        {"OnUpgradeWorkerCleanSpeed", on(b.OnUpgradeWorkerCleanSpeed, 14),
         [&] { b.UpgradeWorkerCleanSpeed(); }},
        {"OnUpgradeFriesTableEatSpeed", on(b.OnUpgradeFriesTableEatSpeed, 15),
         [&] { b.UpgradeFriesEatSpeed(); }},
        {"OnUpgradeMoneyProfitBurger", on(b.OnUpgradeMoneyProfitBurger, 16),
         [&] { b.UpgradeBurgerProfit(); }},
        {"OnUpgradeMoneyProfitFries", on(b.OnUpgradeMoneyProfitFries, 17), [&] { b.UpgradeFriesProfit(); }},
        {"OnUpgradeWorkerSpeed", on(b.OnUpgradeWorkerSpeed, 18), [&] { b.UpgradeWorkerSpeed(); }},
        {"OnUpgradeCustomerSpeed", on(b.OnUpgradeCustomerSpeed, 19), [&] { b.UpgradeCustomerSpeed(); }},
        {"OnTimeDoubled", on(b.OnTimeDoubled, 20), [&] { b.TimeDoubled(120.0f); }},
        {"OnProfitDoubled", on(b.OnProfitDoubled, 21), [&] { b.ProfitMultiplied(120.0f); }},
        {"OnProfitUpgradeProcessors", on(b.OnProfitUpgradeProcessors, 22),
         [&] { b.UpgradeProcessorProfit(DemandableType::Burger, 2.0f); }},
        {"OnSpeedUpgradeProcessors", on(b.OnSpeedUpgradeProcessors, 23),
         [&] { b.UpgradeProcessorSpeed(DemandableType::Fries, 2.0f); }},
        {"OnGoldManRWCallBack", on(b.OnGoldManRWCallBack, 24), [&] { b.GoldManWatched(); }},
        {"OnMoneyChanged", on(b.OnMoneyChanged, 25), [&] { b.MoneyChanged(); }},
        {"OnMoneyCollected", on(b.OnMoneyCollected, 26), [&] { b.MoneyCollected(); }},
        {"OnMoneySpend", on(b.OnMoneySpend, 27), [&] { b.MoneySpend(); }},
        {"OnMoneyChangedWPos", on(b.OnMoneyChangedWPos, 28), [&] { b.MoneyCollected(nullptr, 5); }},
        {"OnNotificationCalled", on(b.OnNotificationCalled, 29), [&] { b.NotificationCalled("hi"); }},
        {"LevelEnd", on(b.LevelEnd, 30), [&] { b.EndCurrentLevel(); }},
        {"OnBake", on(b.OnBake, 31), [&] { b.Bake(); }},
    };
    // The handlers keep references to these elements, so the vector must not be resized once the
    // subscriptions below are made.
    std::vector<int> counters(pairs.size(), 0);
    // Everything is subscribed before the first raise, so a raise that strays into an event
    // further down the table is counted too.
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i].subscribe(counters[i]);
    // After raise i the counters up to i must be exactly 1 and the rest 0. After the third raise,
    // for example, counters 0 to 2 are 1: a 2 among them means an earlier event was hit again, and
    // a 1 beyond them means a later one was hit too soon.
    for (size_t i = 0; i < pairs.size(); ++i) {
        pairs[i].raise();
        for (size_t j = 0; j < pairs.size(); ++j)
            EXPECT_EQ(counters[j], j <= i ? 1 : 0) << pairs[i].name << " reached " << pairs[j].name;
    }
}

TEST_F(EventBus, DuplicatesCallTwiceAndUnsubscribeRemovesTheLastEqualEntry) {
    Listener a{"A", &log}, b{"B", &log};
    auto& event = bus->OnMoneySpend;
    bus->MoneySpend();  // nobody listens: nothing happens
    event.Subscribe(&a, &Listener::Hit);
    event.Subscribe(&b, &Listener::Hit);
    event.Subscribe(&a, &Listener::Other);
    // The same target and method as the first entry. The bus keeps both, so A is called at its
    // first and its last position.
    event.Subscribe(&a, &Listener::Hit);
    bus->MoneySpend();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A.Other", "A"}));

    // The steps build on each other: each one unsubscribes from the list the previous step left,
    // and `after` is what the next raise must log.
    struct Step {
        Listener* target;
        void (Listener::*method)();
        std::vector<std::string> after;
    };
    Listener never{"N", &log};
    const Step steps[] = {
        {&a, &Listener::Hit, {"A", "B", "A.Other"}},      // the last A.Hit goes, the first stays
        {&never, &Listener::Hit, {"A", "B", "A.Other"}},  // never subscribed: unchanged
        {&b, &Listener::Other, {"A", "B", "A.Other"}},    // same target, other method: not equal
        {&a, &Listener::Other, {"A", "B"}},
        {&a, &Listener::Hit, {"B"}},
        {&a, &Listener::Hit, {"B"}},
    };
    // From A, B, A.Other, A the first step drops the last entry. The next two match nothing. The
    // fourth removes A.Other and the fifth the remaining A. The sixth finds no A left and changes
    // nothing, so unsubscribing too often is harmless.
    for (const Step& s : steps) {
        event.Unsubscribe(s.target, s.method);
        log.clear();
        bus->MoneySpend();
        EXPECT_EQ(log, s.after);
    }
    // A subclass subscribes a method of its base; either pointer type names the same handler.
    struct Derived : Listener {};
    Derived d;
    d.name = "D";
    d.log = &log;
    event.Subscribe(&d, &Listener::Hit);
    // Only B was left after the steps, so if the base pointer did not match the entry made through
    // the derived one, D would still be logged after B.
    event.Unsubscribe(static_cast<Listener*>(&d), &Listener::Hit);
    log.clear();
    bus->MoneySpend();
    EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

TEST_F(EventBus, ARaiseWalksTheListAsItWasWhenItBegan) {
    Listener second{"second", &log}, late{"late", &log};
    auto& event = bus->OnMoneyChanged;
    // Kept in a variable so that the same handler can be unsubscribed later; a lambda has no
    // method pointer to name it by.
    const auto firstKey = EventManager::OnResourceChange::Make(this, 1, [&] {
        log.push_back("first");
        event.Unsubscribe(&second, &Listener::Hit);  // already in this raise's snapshot
        event.Subscribe(&late, &Listener::Hit);      // first called by the next raise
    });
    event.Subscribe(firstKey);
    event.Subscribe(&second, &Listener::Hit);
    bus->MoneyChanged();
    // The list becomes first, late while this raise is running, yet the raise still calls second
    // and does not call late.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    // Left in place, the first handler would log again in the next raise and subscribe late a
    // second time, since duplicates are kept.
    event.Unsubscribe(firstKey);
    log.clear();
    bus->MoneyChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST_F(EventBus, PositionedCollectHandsItsArgumentsUnchangedInSubscriptionOrder) {
    std::vector<std::pair<std::string, std::pair<Transform*, int64_t>>> seen;
    // Makes one recording handler per name. The name is a string literal, so keeping only its
    // pointer in the lambda is enough.
    auto record = [&](const char* who) {
        return [&seen, who](Transform* tr, int64_t amount) { seen.push_back({who, {tr, amount}}); };
    };
    bus->OnMoneyChangedWPos.Subscribe(EventManager::OnResoruceChanged::Make(this, 1, record("particles")));
    bus->OnMoneyChangedWPos.Subscribe(EventManager::OnResoruceChanged::Make(this, 2, record("sound")));
    Transform* where = &bus->transform();
    // The amount does not fit in 32 bits, so a narrowing anywhere on the way to the handlers would
    // change it.
    bus->MoneyCollected(where, int64_t{9000000000});
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "particles");
    EXPECT_EQ(seen[1].first, "sound");
    for (auto& s : seen) EXPECT_EQ(s.second, std::make_pair(where, int64_t{9000000000}));
}

TEST_F(EventBus, HandlersOfDestroyedObjectsAreSkipped) {
    // Before a raise: the stray is destroyed first, then an object that raises from its destroyed hook.
    nlohmann::json scene = {{"objects",
                             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
                              {{"id", "stray"}, {"behaviours", {{{"type", "StrayListener"}}}}},
                              {{"id", "raiser"}, {"behaviours", {{{"type", "RaiseOnDestroy"}}}}}}}};
    ASSERT_TRUE(rt->LoadSceneFromJson(scene, "stray.json"));
    // The load replaced the fixture's scene, so the bus fetched in SetUp no longer exists.
    bus = EventManager::Instance();
    auto* stray = test::Find<StrayListener>(*rt, "stray");
    bus->OnMoneyChanged.Subscribe(stray, &StrayListener::Heard);
    strayCalls = 0;
    // A control: the count of 1 proves that the subscription works, so the unchanged count after
    // the destruction means the handler was skipped and not that it was never registered.
    bus->MoneyChanged();
    EXPECT_EQ(strayCalls, 1);
    // The order matters: with the raiser destroyed first, its hook would raise while the stray was
    // still alive, and the call would be counted.
    stray->gameObject().Destroy();
    rt->activeScene()->FindByFileId("raiser")->Destroy();
    rt->Frame(1.0f / 60.0f);  // the raiser's destroyed hook raises after the stray is gone
    EXPECT_EQ(strayCalls, 1);

    // During a raise: the first handler replaces the scene, so the bus and the later handlers go.
    ASSERT_TRUE(rt->LoadSceneFromJson(scene, "stray.json"));
    // Both pointers are fetched again because the second load destroyed the objects they referred
    // to.
    bus = EventManager::Instance();
    stray = test::Find<StrayListener>(*rt, "stray");
    // With no objects there is no bus either, which is why the instance is null at the end.
    nlohmann::json empty = {{"objects", nlohmann::json::array()}};
    bool replaced = false;
    // This handler's target is the test itself, which outlives the scene, so it runs, while the
    // two stray handlers behind it lose their target before their turn comes.
    bus->OnMoneyChanged.Subscribe(EventManager::OnResourceChange::Make(
        this, 1, [&] { replaced = rt->LoadSceneFromJson(empty, "empty.json"); }));
    bus->OnMoneyChanged.Subscribe(stray, &StrayListener::Heard);
    bus->OnMoneyChanged.Subscribe(stray, &StrayListener::Heard);
    strayCalls = 0;
    // The bus is destroyed while its own raise is still under way, and the call still has to
    // return normally.
    bus->MoneyChanged();
    // Confirms that the first handler ran and its load succeeded. Without this, a raise that
    // called nobody would also leave the count at 0.
    EXPECT_TRUE(replaced);
    EXPECT_EQ(strayCalls, 0);
    EXPECT_EQ(EventManager::Instance(), nullptr);
}

}  // namespace
}  // namespace fizz
