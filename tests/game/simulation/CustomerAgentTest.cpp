// The customer agent: its course through the stand and a table, the bubble and tray, the second
// customer re-reserving a busy stand, tables that wait for a worker, the arrival distances, the
// speed record kept per restaurant, a burger table with no worker, and a seated customer facing its table.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <string>
#include <vector>

#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "tests/game/simulation/CustomerTestScene.h"

namespace fizz::customertest {
namespace {

// Drives customers through visits in the small restaurant of the shared scene and checks their
// states, poses, speed and payments on the way. A visit runs from the pool to the stand, on to a
// table with the demand given there, and home by the exit; currentState and currentProcessable
// together tell where a customer is. A test loads a scene first and then advances frames until a
// condition holds. Loading again replaces the runtime but keeps the fixture's preference store,
// which the speed tests build on.
class CustomerAgentTest : public CustomerSceneTest {
protected:
    // Entry 0 of the stand's whole pool, active or not; the tests count on it being the first
    // customer called. Needs a scene with a stand.
    CustomerAIManager& First() const { return *Stand().customerPool[0]; }
    GameObject& BubbleOf(const CustomerAIManager& c) const {
        return c.spriteParentObj->transform().gameObject();
    }
    // Reads as false while the customer has no animator, so it can be asked on any frame.
    bool Animated(const CustomerAIManager& c, const std::string& flag) const {
        const Animator* a = c.anim.get().get();
        return a && a->GetBool(flag);
    }
};

TEST_F(CustomerAgentTest, ACustomerOrdersTakesItsDemandToATablePaysAndGoesHome) {
    SceneOptions options;
    options.demandRows = {{"Burger", true}};
    Load(options);
    CustomerAIManager& c = First();
    std::vector<std::string> states;
    // Latched over the frames, because the bubble is hidden again on arrival and the last frame
    // alone would not show that it was ever up.
    bool bubbleShownOnTheWayToTheTable = false;
    bool sawSitting = false;
    // RunUntil calls this before each frame. It notes a state only when it differs from the last
    // one noted, so the list holds the course and not the number of frames spent in each state.
    auto watch = [&] {
        const std::string now = c.gameObject().activeInHierarchy() ? StateOf(c) : "pooled";
        if (states.empty() || states.back() != now) states.push_back(now);
        // The walks to the stand and to the table share goingProcessState; the processable tells
        // them apart.
        if (c.currentState == &c.goingProcessState && c.currentProcessable.get() == &Table())
            bubbleShownOnTheWayToTheTable = bubbleShownOnTheWayToTheTable || BubbleOf(c).activeSelf();
        if (c.currentState == &c.processingState && c.currentProcessable.get() == &Table()) {
            sawSitting = sawSitting || Animated(c, "isSitting");
            EXPECT_FALSE(c.agent->enabled()) << "a seated customer's agent is off";
            EXPECT_FALSE(BubbleOf(c).activeSelf()) << "the bubble is hidden on arrival";
            EXPECT_FALSE(c.tray->activeSelf());
        }
        if (c.currentState == &c.demandState) {
            EXPECT_TRUE(BubbleOf(c).activeSelf());
            EXPECT_EQ(c.demandImage->sprite, "BurgerIcon");
            EXPECT_TRUE(c.tray->activeSelf()) << "a carriable demand shows the tray";
            EXPECT_EQ(c.carryObjRenderer.get(), Find("food"));
        }
        // The customer starts out pooled, so that entry alone must not end the run; a second
        // \"pooled\" after other states does.
        return states.back() == "pooled" && states.size() > 1;
    };
    ASSERT_TRUE(RunUntil(watch, 40.0f));
    const std::vector<std::string> expected = {"pooled",
                                               "CustomerAIGoingProcess",  // to the stand
                                               "CustomerAIProcessing",    // served there
                                               "CustomerChecksForDemand",
                                               "CustomerAIGoingProcess",  // to the table
                                               "CustomerAIProcessing",    // eats there
                                               "CustomerAILeaveProcessing",
                                               "pooled"};
    EXPECT_EQ(states, expected);
    EXPECT_TRUE(bubbleShownOnTheWayToTheTable);
    EXPECT_TRUE(sawSitting);
    EXPECT_EQ(c.currentDemandableType, DemandableType::Burger);
    EXPECT_TRUE(c.agent->enabled()) << "the agent is switched on again for the way home";
    EXPECT_LT(glm::distance(c.transform().position(), Find("exit")->transform().position()), 1.0f);
    EXPECT_GE(Stats().served, 1);
    // Other customers may have paid by now too, so the sum is checked against the count: 7 for
    // each one served.
    EXPECT_EQ(MoneyHandler::Instance()->Money(), 7 * Stats().served);
}

TEST_F(CustomerAgentTest, ASeatedCustomerKeepsFacingItsTableWhenTurnedAwayOrWhenTheSpotMoves) {
    SceneOptions options;
    options.demandRows = {{"Burger", true}};
    // Long enough for the customer to stay seated through all the frames below.
    options.tableCustomerTime = 30.0f;
    Load(options);
    CustomerAIManager& c = First();
    ASSERT_TRUE(RunUntil([&] { return c.currentState == &c.processingState && c.currentProcessable.get() == &Table(); }));
    Run();
    // The cosine of the angle between the customer's forward and the wanted way; above 0.999 means
    // less than about 2.6 degrees off.
    const auto facing = [&](glm::vec3 way) { return glm::dot(c.transform().forward(), glm::normalize(way)); };
    EXPECT_GT(facing({0, 0, 1}), 0.999f) << "the look spot lies 2 ahead in +z";

    // A yaw of 90 points forward along +x, which gives a cosine of 0 against +z; a single frame
    // must bring it back, so the facing is renewed while seated and not just set on arrival.
    c.transform().SetEulerAngles({0, 90, 0});  // turned from outside
    Run();
    EXPECT_GT(facing({0, 0, 1}), 0.999f);

    // The spot now lies 3 to the -x side, so the customer has to follow the spot's present place,
    // not the direction it had on sitting down.
    Find("tableLook")->transform().SetPosition(c.transform().position() + glm::vec3(-3, 0, 0));
    Run();
    EXPECT_GT(facing({-1, 0, 0}), 0.999f);
    Run(5);
    EXPECT_GT(facing({-1, 0, 0}), 0.999f);
    EXPECT_EQ(c.currentState, &c.processingState);
}

TEST_F(CustomerAgentTest, ASecondCustomerReservesTheBusyStandAgainAndBothTakeItsLatestDemand) {
    // 0.25 is held exactly in binary, so the time limits divide into whole frames: 3.0 s gives 12
    // and 3.5 s gives 14.
    step = 0.25f;
    SceneOptions options;
    // Longer than the time until the second call, so the first customer is still being served when
    // that call comes.
    options.standCustomerTime = 5.0f;
    options.withTable = false;  // both stay at the stand with their demands
    Load(options);
    CustomerAIManager& first = First();
    ASSERT_TRUE(RunUntil([&] { return first.currentState == &first.processingState; }, 3.0f));
    EXPECT_EQ(Stand().GetState(), ProcessableStates::OnCustomerUpdate);
    ASSERT_TRUE(RunUntil([&] { return Stats().customersCalled == 2; }, 3.5f));
    EXPECT_EQ(Stand().GetState(), ProcessableStates::OnTheWayState)
        << "the second call reserves the busy stand";
    const float pausedAt = Stand().timer;
    Run(2);
    EXPECT_EQ(Stand().timer, pausedAt) << "the first customer's process waits for the second to arrive";

    // customerStandartPool holds the customers queued at this stand, in order of their calls, so
    // index 1 is the second one called.
    CustomerAIManager& second = *Stand().customerStandartPool[1];
    // The stand's process has to go on once the second customer arrives, or this would run into
    // its limit.
    ASSERT_TRUE(RunUntil([&] { return first.currentState == &first.demandState; }, 10.0f));
    EXPECT_EQ(second.currentState, &second.demandState) << "one completion serves both";
    EXPECT_EQ(first.currentDemandableType, Stand().GetNextDemandableType());
    EXPECT_EQ(second.currentDemandableType, Stand().GetNextDemandableType());
}

// A table whose customer waits for a worker: a cola-like table seats it in its served state at
// once, a table that needs a worker lets it wait; either way it pays only when the worker's
// process completes.
TEST_F(CustomerAgentTest, ATableWaitingForAWorkerPaysOnlyAfterTheWorkersProcess) {
    const struct {
        const char* name;
        bool needWorker, waitsForWorker;
        bool entersServedStateAtOnce;
    } cases[] = {
        {"cola-like, needWorker false", false, true, true},
        {"needWorker true", true, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new store for each case: nothing saved in the first can reach the second, and both can
        // expect exactly 7 at the end.
        prefs = std::make_shared<MemoryPrefsStore>();
        SceneOptions options;
        options.tableNeedsWorker = k.needWorker;
        options.tableWaitsForWorker = k.waitsForWorker;
        options.tableCustomerTime = 1.0f;
        Load(options);
        CustomerAIManager& c = First();
        // The table is checked as well as the state, since the customer visits the stand before
        // it.
        ASSERT_TRUE(RunUntil([&] {
            return c.currentProcessable.get() == &Table() &&
                   Table().GetState() == ProcessableStates::WaitingWorkerState;
        }));
        EXPECT_EQ(c.currentState == &c.processingState, k.entersServedStateAtOnce);
        EXPECT_EQ(c.currentState == &c.waitingProcessing, !k.entersServedStateAtOnce);
        // 100 frames of 0.05 s are 5 s, far beyond the table's 1 s customer time, so a stay that
        // was being timed would have ended and paid.
        Run(100);  // nobody comes: the customer keeps waiting
        EXPECT_EQ(Stats().served, 0);
        EXPECT_EQ(c.currentProcessable.get(), &Table());

        Table().OnWorkerArrives();  // what an arriving worker does
        EXPECT_EQ(c.currentState, &c.processingState);
        // RunUntil stops at the first frame that counts the customer as served, so the next line
        // sees it at the start of its way out.
        ASSERT_TRUE(RunUntil([&] { return Stats().served == 1; }, 2.0f));
        EXPECT_EQ(c.currentState, &c.leavesProcessing);
        EXPECT_EQ(MoneyHandler::Instance()->Money(), 7);
    }
}

// A passer-by ends its walk at 1.0 or closer; a leaving customer must come closer than 1.0.
TEST_F(CustomerAgentTest, ArrivalDistancesAreAtMostForAPasserByAndLessThanForALeavingCustomer) {
    SceneOptions options;
    // With no queue spots the stand calls nobody, which leaves the first pooled customer to the
    // test.
    options.queueCapacity = 0;
    options.templateHasAgent = false;  // nothing moves them but the test
    Load(options);
    Run(1);
    const glm::vec3 exit = Find("exit")->transform().position();
    const struct {
        const char* name;
        bool leaving;
        float distance;
        bool ends;
    } cases[] = {
        {"passer-by at exactly 1.0", false, 1.0f, true},
        {"passer-by just beyond", false, 1.0625f, false},
        {"leaving at exactly 1.0", true, 1.0f, false},
        {"leaving just inside", true, 0.9375f, true},
    };
    // 1.0625 and 0.9375 are exact binary fractions, as are their sums with the exit's x of 10, so
    // rounding cannot push a case over the limit: 11.0625 - 10 is exactly 1.0625.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CustomerAIManager& c = First();
        c.gameObject().SetActive(true);
        c.transform().SetPosition(exit + glm::vec3(k.distance, 0.0f, 0.0f));
        if (k.leaving)
            c.SwitchState(c.leavesProcessing);
        else
            c.RandomWalk(exit);
        Run(1);
        EXPECT_EQ(!c.gameObject().activeSelf(), k.ends);
        // A case that does not end its walk leaves the customer active; this resets it for the
        // next one.
        c.gameObject().SetActive(false);
    }
}

TEST_F(CustomerAgentTest, TheSpeedRecordRaisesTheStoredSpeedWhileExistingCustomersKeepTheirs) {
    Load();
    EventManager* bus = EventManager::Instance();
    EXPECT_EQ(bus->OnUpgradeCustomerSpeed.Count(), 100u) << "one subscription per customer";
    EXPECT_EQ(First().agent->speed, 9.0f);
    // All 100 customers hear this one event, yet the stored speed goes from 9 to 14 and not up by
    // 5 a hundred times.
    bus->UpgradeCustomerSpeed();
    EXPECT_EQ(prefs->GetFloat("SpeedCustomerAI1", 0.0f), 14.0f) << "one event raises the stored value by 5";
    EXPECT_EQ(First().data->speed, 14.0f);
    EXPECT_EQ(First().agent->speed, 9.0f) << "an existing customer keeps its speed";
    // 200 frames are 10 s of play; the subscription belongs to the customer's existence and not to
    // its visits, so the count holds.
    Run(200);  // customers come and go: nobody unsubscribes
    EXPECT_EQ(bus->OnUpgradeCustomerSpeed.Count(), 100u);

    Load();  // the restaurant opened again: customers made now walk at the new speed
    EXPECT_EQ(First().agent->speed, 14.0f);

    // The key ends in the build index, so restaurant 2 starts from the base 9 and has no entry of
    // its own until it is upgraded.
    SceneOptions otherRestaurant;
    otherRestaurant.buildIndex = 2;
    Load(otherRestaurant);
    EXPECT_EQ(First().agent->speed, 9.0f);
    EXPECT_FALSE(prefs->HasKey("SpeedCustomerAI2"));

    SceneOptions nobody;
    nobody.withStand = false;
    Load(nobody);
    // The bus is fetched anew, because the one held above belonged to a runtime that Load has
    // since replaced. The subscribers do the raising, so an event nobody hears changes nothing.
    EventManager::Instance()->UpgradeCustomerSpeed();
    EXPECT_EQ(prefs->GetFloat("SpeedCustomerAI1", 0.0f), 14.0f) << "with no customer the stored speed stays";
}

TEST_F(CustomerAgentTest, ADamagedStoredSpeedReadsAsTheBaseSpeedOrTheFastest) {
    // Not-a-number and negative values fall back to the base 9, a huge one is cut to 200, and 30
    // lies within the range and is kept.
    const std::pair<float, float> cases[] = {{std::nanf(""), 9.0f}, {-1.0f, 9.0f}, {1.0e30f, 200.0f}, {30.0f, 30.0f}};
    for (const auto& [saved, speed] : cases) {
        // Stored before the load, since a customer takes its speed when it is made.
        prefs->SetFloat("SpeedCustomerAI1", saved);
        Load();
        EXPECT_EQ(First().agent->speed, speed) << saved;
    }
}

// With no worker in the restaurant, a burger table serves one customer and then stays dirty; the
// next customers with a burger demand wait at the stand.
TEST_F(CustomerAgentTest, ABurgerTableWithNoWorkerServesOneCustomerAndStaysDirty) {
    SceneOptions options;
    options.tableType = "BurgerTableProcessable";
    options.demandRows = {{"Burger", true}};
    Load(options);
    UpgradeData data;
    data.baseCustomerWorkTime = 1.0f;
    data.baseWorkTime = 1.0f;
    data.baseRevenueAmount = 7;
    // Unlike the test table, this kind gets no track from the scene, so it is handed one before
    // the first frame.
    Station().InitializeData(
        std::make_shared<UpgradeProcessable>("BurgerProcessor", std::vector<UpgradeSpesification>{}, data));
    Run(static_cast<int>(40.0f / step));
    EXPECT_EQ(Stats().served, 1);
    EXPECT_EQ(Station().GetState(), ProcessableStates::WaitingWorkerState);
    EXPECT_EQ(Stand().customerStandartPool.size(), 2u) << "the queue fills and the calls stop";
    // One customer served plus two that fill the queue of two make three calls.
    EXPECT_EQ(Stats().customersCalled, 3);
    for (auto& waiting : Stand().customerStandartPool)
        EXPECT_EQ(waiting->currentState, &waiting->demandState);
}

}  // namespace
}  // namespace fizz::customertest
