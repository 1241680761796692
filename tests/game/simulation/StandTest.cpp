// The customer stand: its pool of 100 filled up front, the 0.2-second first call, the call every
// 3 seconds while its queue has room, its own track, and the invariants of a longer run.
#include <gtest/gtest.h>

#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/simulation/ManagerHolder.h"
#include "tests/game/simulation/CustomerTestScene.h"

namespace fizz::customertest {
namespace {

class StandTest : public CustomerSceneTest {};

TEST_F(StandTest, FirstCallComesAfterPointTwoSecondsAndTheNextAttemptThreeSecondsAfterTheFirstFrame) {
    step = 0.05f;
    Load();  // the stand starts with the scene
    ASSERT_EQ(Stand().customerPool.size(), 100u);
    EXPECT_TRUE(Active(Stand().customerPool).empty());
    Run(3);  // 0.15 s
    EXPECT_EQ(Stats().customersCalled, 0);
    Run(1);  // 0.2 s
    EXPECT_EQ(Stats().customersCalled, 1);
    EXPECT_EQ(Stand().customerStandartPool.size(), 1u);
    EXPECT_EQ(StateOf(*Stand().customerStandartPool[0]), std::string("CustomerAIGoingProcess"));
    EXPECT_EQ(Stand().GetState(), ProcessableStates::OnTheWayState);

    step = 0.25f;  // exact in binary: 12 frames are exactly 3 seconds
    Load();
    Run(11);  // 2.75 s of call timer
    EXPECT_EQ(Stats().customersCalled, 1);
    Run(1);  // 3 s after the first frame began
    EXPECT_EQ(Stats().customersCalled, 2);
    EXPECT_EQ(Stand().callTimer, 0.0f);
}

TEST_F(StandTest, AFullQueueStopsTheCallsUntilACustomerLeavesForATable) {
    step = 0.25f;
    Load();                                           // a queue of two
    Table().SwitchState(ProcessableStates::Empty);    // chosen by nobody for now
    Run(12 * 4);                                      // 12 s: attempts at 3, 6, 9 and 12 s
    EXPECT_EQ(Stats().customersCalled, 2);
    EXPECT_EQ(Stand().customerStandartPool.size(), 2u);
    EXPECT_EQ(Stand().callTimer, 0.0f) << "an attempt that called nobody still restarts the timer";

    Table().SwitchState(ProcessableStates::WaitingCustomerState);
    Run(1);  // frame 49: the first waiting customer takes the table and leaves the queue
    EXPECT_EQ(Stand().customerStandartPool.size(), 1u);
    EXPECT_EQ(Stats().customersCalled, 2);
    Run(10);  // frame 59: the next attempt is still to come
    EXPECT_EQ(Stats().customersCalled, 2);
    Run(1);  // frame 60: 15 s
    EXPECT_EQ(Stats().customersCalled, 3);
}

TEST_F(StandTest, NoQueuePlacesOrNoFreeCustomerMeansNobodyIsCalled) {
    step = 0.25f;
    {
        SceneOptions noQueue;
        noQueue.queueCapacity = 0;
        Load(noQueue);
        Run(40);
        EXPECT_EQ(Stats().customersCalled, 0);
        EXPECT_TRUE(Active(Stand().customerPool).empty());
    }
    {
        Load();
        // Every pooled customer is out (as if all 100 were in the restaurant).
        for (auto& c : Stand().customerPool) c->gameObject().SetActive(true);
        Run(12);
        EXPECT_EQ(Stats().customersCalled, 0);
        EXPECT_EQ(Stand().callTimer, 0.0f);
        EXPECT_TRUE(Stand().customerStandartPool.empty());
        EXPECT_EQ(Stand().customerPool.size(), 100u);
    }
}

TEST_F(StandTest, TheStandBuildsItsOwnTrackAndBringsNoDemandKindIntoPlay) {
    SceneOptions options;
    options.standKind = "Fries";
    options.demandRows = {{"Burger", true}, {"Fries", false}};
    Load(options);
    ASSERT_NE(Stand().upgradeProcessable, nullptr);
    EXPECT_EQ(Stand().upgradeData, Stand().upgradeProcessable);
    EXPECT_EQ(Stand().upgradeProcessable->PlayerPrefName, "CustomerManager");
    EXPECT_TRUE(prefs->HasKey("CustomerManagercustomerTime1"));
    Run(1);
    for (const DemandableTypeData* row : ManagerHolder::Instance()->currentDemandables)
        EXPECT_NE(row->demandableType, DemandableType::Fries);
}

// A minute of service with a queue of three and double income: the calls respect the queue, the
// one table is never chosen twice at once, the pool stays as it was made, and every payment is
// the track's revenue times the multiplier.
TEST_F(StandTest, ALongerRunKeepsTheQueueThePoolAndThePayments) {
    SceneOptions options;
    options.queueCapacity = 3;
    options.tableCustomerTime = 1.5f;
    Load(options);
    RewardedStrings::Of(*rt).PriceMultiplier = 2.0f;
    std::vector<int64_t> payments;
    EventManager::Instance()->OnMoneyChangedWPos.Subscribe(Handler<Transform*, int64_t>::Make(
        this, 0, [&](Transform*, int64_t amount) { payments.push_back(amount); }));
    const size_t objectsAtStart = rt->activeScene()->FindObjectsOfType<CustomerAIManager>(true).size();
    EXPECT_EQ(objectsAtStart, 100u);

    int64_t called = 0;
    for (int frame = 0; frame < static_cast<int>(60.0f / step); ++frame) {
        const size_t queueBefore = Stand().customerStandartPool.size();
        Run(1);
        if (Stats().customersCalled > called) {
            EXPECT_EQ(Stats().customersCalled, called + 1) << "one call per frame at most";
            EXPECT_LT(queueBefore, 3u) << "called in while the queue was full, frame " << frame;
            called = Stats().customersCalled;
        }
        ASSERT_LE(Stand().customerStandartPool.size(), 3u);
        int atTheTable = 0;
        for (CustomerAIManager* c : Active(Stand().customerPool))
            atTheTable += c->currentProcessable.get() == &Table() && c->currentState != &c->leavesProcessing;
        ASSERT_LE(atTheTable, 1) << "two customers chose the one table, frame " << frame;
        ASSERT_EQ(Stand().customerPool.size(), 100u);
    }
    EXPECT_EQ(rt->activeScene()->FindObjectsOfType<CustomerAIManager>(true).size(), objectsAtStart);
    ASSERT_GT(payments.size(), 5u);
    for (int64_t amount : payments) EXPECT_EQ(amount, 14);
    EXPECT_EQ(Stats().served, static_cast<int64_t>(payments.size()));
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 14 * static_cast<int64_t>(payments.size()));
}

}  // namespace
}  // namespace fizz::customertest
