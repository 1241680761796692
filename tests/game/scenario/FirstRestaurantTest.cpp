// The first restaurant of the checkout's content, played for ten minutes of game time by the
// simulator's bot, with the rules every correct run keeps checked after each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/fizzwright/Autoplay.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyAmount.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/BurgerTableProcessable.h"
#include "game/simulation/CokeTableProcessor.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerManager.h"
#include "game/simulation/FriesTableProcessor.h"
#include "game/simulation/RandomCustomerCaller.h"
#include "game/simulation/WorkerAIManager.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ShippedRuntime.h"

namespace fizz {
namespace {

constexpr int kFrames = 10 * 60 * 60;  // ten minutes
constexpr int kPoolSize = 100;

class FirstRestaurantTest : public ::testing::Test {
protected:
    // The run goes before the members its bus handlers use.
    ~FirstRestaurantTest() override { rt.reset(); }

    // The first broken rule, with the game time it broke at; the run stops there.
    void Fault(const std::string& what) {
        if (fault.empty())
            fault = "at " + std::to_string(static_cast<double>(frame) * test::kFrameStep) + " s: " + what;
    }

    // Subscribed before the scene starts, so the starting amount is seen too.
    void Watch(Scene& scene) {
        wallet = scene.FindObjectOfType<MoneyHandler>();
        EventManager* bus = scene.FindObjectOfType<EventManager>();
        if (!wallet || !bus) return;
        seenBalance = openingBalance = wallet->Money();
        bus->OnMoneyChanged.Subscribe(this, &FirstRestaurantTest::BalanceChanged);
        bus->OnMoneyCollected.Subscribe(this, &FirstRestaurantTest::Income);
        bus->OnMoneySpend.Subscribe(this, &FirstRestaurantTest::Spend);
        bus->OnMoneyChangedWPos.Subscribe(this, &FirstRestaurantTest::Payment);
    }

    void BalanceChanged() {
        if (pendingChange != 0)
            Fault("a change of the balance was announced neither as income nor as a spend");
        pendingChange = wallet->Money() - seenBalance;
        seenBalance = wallet->Money();
    }
    void Income() {
        if (pendingChange < 0) Fault("income made the balance smaller");
        collected += pendingChange;
        lastIncome = pendingChange;
        pendingChange = 0;
    }
    void Spend() {
        if (pendingChange > 0) Fault("a spend made the balance larger");
        spent -= pendingChange;
        pendingChange = 0;
    }

    void Payment(Transform* at, int64_t amount) {
        if (amount != lastIncome)
            Fault("a payment of " + std::to_string(amount) + " added " + std::to_string(lastIncome));
        paidTotal += amount;
        auto it = std::find_if(stations.begin(), stations.end(),
                               [at](ProcessableBaseClass* s) { return at && s->payPosition.get() == at; });
        if (it == stations.end()) {
            Fault("a payment at a place that is no station's pay position");
            return;
        }
        ProcessableBaseClass& station = **it;
        if (!station.isRevenueProcessable || !station.upgradeData) {
            Fault("\"" + station.gameObject().name + "\" paid without paying revenue");
            return;
        }
        const float product = station.upgradeData->revenueAmount * RewardedStrings::Of(*rt).PriceMultiplier;
        if (amount != TruncateToMoney(product))
            Fault("\"" + station.gameObject().name + "\" paid " + std::to_string(amount) +
                  " where its track's revenue times the multiplier is " +
                  std::to_string(TruncateToMoney(product)));
        if (!dynamic_cast<CustomerCaller*>(&station)) ++tablePayments;
        ++paidAt[station.GetDemandableType()];
    }

    // Who is walking to, waiting at or being served at each station. The stand takes any number
    // of customers (each one called puts it back on its way); a fries or cola table seats one
    // customer and takes one worker who serves them; a burger table has one of the two at a
    // time, as its cleaning starts after its customer has gone.
    void CheckChoices() {
        for (size_t i = 0; i < stations.size(); ++i) customersAt[i] = workersAt[i] = 0;
        auto count = [this](const ProcessableBaseClass* station, std::vector<int>& at) {
            auto it = std::find(stations.begin(), stations.end(), station);
            if (it != stations.end()) ++at[static_cast<size_t>(it - stations.begin())];
        };
        for (const Ref<CustomerAIManager>& entry : stand->customerPool) {
            const CustomerAIManager* c = entry.get();
            if (!c || !c->gameObject().activeInHierarchy()) continue;
            const CustomerAIBaseClass* s = c->currentState;
            if (s == &c->goingProcessState || s == &c->waitingProcessing || s == &c->processingState)
                count(c->currentProcessable.get(), customersAt);
        }
        for (const WorkerAIManager* w : workers) {
            const WorkerAIBaseState* s = w->currentState;
            if (s == &w->goingProcessable || s == &w->processingState)
                count(w->currentProcessable.get(), workersAt);
        }
        for (size_t i = 0; i < stations.size(); ++i) {
            const ProcessableBaseClass* s = stations[i];
            const bool isStand = s == stand;
            const bool isBurger = dynamic_cast<const BurgerTableProcessable*>(s) != nullptr;
            const bool allowed = workersAt[i] <= 1 && (isStand || customersAt[i] <= 1) &&
                                 (!isBurger || customersAt[i] + workersAt[i] <= 1);
            if (!allowed)
                Fault("\"" + s->gameObject().name + "\" is chosen by " + std::to_string(customersAt[i]) +
                      " customer(s) and " + std::to_string(workersAt[i]) + " worker(s)");
        }
    }

    // The queue never outgrows its spots, each call adds exactly the customer it brought in, and
    // every customer in the queue is out in the restaurant.
    void CheckQueue() {
        const auto& queue = stand->customerStandartPool;
        if (queue.size() > stand->CustomerPositions.size())
            Fault("the stand's queue holds " + std::to_string(queue.size()) + " for " +
                  std::to_string(stand->CustomerPositions.size()) + " spots");
        int64_t newcomers = 0;
        for (const Ref<CustomerAIManager>& entry : queue) {
            const CustomerAIManager* c = entry.get();
            if (!c || !c->gameObject().activeInHierarchy())
                Fault("a customer in the stand's queue is back in the pool");
            if (std::find(lastQueue.begin(), lastQueue.end(), c) == lastQueue.end()) ++newcomers;
        }
        const int64_t calls = stats->customersCalled - lastCalls;
        if (calls != newcomers)
            Fault(std::to_string(calls) + " call(s) brought " + std::to_string(newcomers) +
                  " customer(s) into the queue");
        lastCalls = stats->customersCalled;
        lastQueue.clear();
        for (const Ref<CustomerAIManager>& entry : queue) lastQueue.push_back(entry.get());
    }

    void CheckPools() {
        if (stand->customerPool.size() != kPoolSize || passersBy->customerPool.size() != kPoolSize)
            Fault("a pool grew: the stand holds " + std::to_string(stand->customerPool.size()) +
                  " customers, the street " + std::to_string(passersBy->customerPool.size()));
    }

    size_t CustomerObjects() const {
        return rt->activeScene()->FindObjectsOfType<CustomerAIManager>(true).size();
    }

    std::unique_ptr<Runtime> rt;
    std::string fault;
    int frame = 0;

    MoneyHandler* wallet = nullptr;
    int64_t openingBalance = 0;  // the saved balance, before the scene starts
    int64_t seenBalance = 0;     // as announced by the last change
    int64_t pendingChange = 0;   // announced, not yet told income or spend
    int64_t lastIncome = 0;
    int64_t collected = 0, spent = 0, paidTotal = 0, tablePayments = 0;
    std::map<DemandableType, int64_t> paidAt;

    PlayStats* stats = nullptr;
    CustomerManager* stand = nullptr;
    RandomCustomerCaller* passersBy = nullptr;
    std::vector<ProcessableBaseClass*> stations;
    std::vector<WorkerAIManager*> workers;
    std::vector<int> customersAt, workersAt;
    std::vector<const CustomerAIManager*> lastQueue;
    int64_t lastCalls = 0;
};

TEST_F(FirstRestaurantTest, TenMinutesOfPlayKeepEveryRuleAndServeEveryTableKind) {
    rt = test::ShippedRuntime();
    ASSERT_NE(rt, nullptr);
    rt->AddSceneLoadedListener([this](Scene& scene) { Watch(scene); });
    ASSERT_TRUE(rt->LoadScene(1));
    ASSERT_NE(wallet, nullptr);

    Scene& scene = *rt->activeScene();
    stats = &scene.Service<PlayStats>();
    // The restaurant opens behind its opening panel, which the bot presses: what it opens is
    // inactive at load, so it is looked for among the inactive objects too.
    stand = scene.FindObjectOfType<CustomerManager>(true);
    passersBy = scene.FindObjectOfType<RandomCustomerCaller>();
    ASSERT_NE(stand, nullptr);
    ASSERT_NE(passersBy, nullptr);
    stations = scene.FindObjectsOfType<ProcessableBaseClass>(true);
    workers = scene.FindObjectsOfType<WorkerAIManager>(true);
    ASSERT_FALSE(workers.empty());
    customersAt.resize(stations.size());
    workersAt.resize(stations.size());
    const int64_t startingAmount = wallet->firstTimeMoneyAmount;
    lastCalls = stats->customersCalled;
    // The stand fills its pool when the opening brings it in: until then only the street's
    // customers exist.
    EXPECT_EQ(CustomerObjects(), size_t{kPoolSize});
    size_t customerObjects = 0;
    int openedAt = 0;

    Autoplay player;
    for (frame = 1; frame <= kFrames && fault.empty(); ++frame) {
        rt->Frame(test::kFrameStep);
        player.Frame(*rt);
        if (wallet->Money() != seenBalance) Fault("the balance changed without an announcement");
        if (pendingChange != 0)
            Fault("a change of the balance was announced neither as income nor as a spend");
        if (!stand->gameObject().activeInHierarchy()) continue;
        if (!openedAt) {
            openedAt = frame;
            customerObjects = CustomerObjects();
            EXPECT_EQ(customerObjects, 2u * kPoolSize);
        }
        CheckQueue();
        CheckChoices();
        CheckPools();
        if (frame % 600 == 0 && CustomerObjects() != customerObjects)
            Fault("customers were made or destroyed");
    }
    ASSERT_EQ(fault, "");
    EXPECT_GT(openedAt, 0) << "the bot never opened the restaurant";
    EXPECT_LE(openedAt, 60) << "the bot took more than a second to press the opening panel's button";

    EXPECT_EQ(wallet->Money(), openingBalance + collected - spent)
        << "the balance is not the sum of the wallet's operations";
    EXPECT_EQ(collected - paidTotal, startingAmount) << "income other than payments and the starting amount";
    EXPECT_EQ(stats->paid, paidTotal);
    EXPECT_EQ(stats->served, tablePayments);
    for (DemandableType kind : {DemandableType::Burger, DemandableType::Fries, DemandableType::Cola})
        EXPECT_GT(paidAt[kind], 0) << "no customer was served at a table of kind " << static_cast<int>(kind);
    EXPECT_GT(paidTotal, 0);
    EXPECT_GT(stats->cleanings, 0);
    EXPECT_GT(stats->upgrades, 0);
    EXPECT_GT(spent, 0);
    EXPECT_GT(stats->passersBy, 0);
}

}  // namespace
}  // namespace fizz
