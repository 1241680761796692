// The station core: arrivals, the timed process with its duration read each frame and its timer
// kept across interruptions, completion order, and the payment into the wallet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/RewardedStrings.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// A table that, like the real ones, picks the free state once its process has ended.
class FreeingStation final : public ProcessableBaseClass {
public:
    // The base ending runs first, so the switch below has the last word on the state. The
    // WaitingCustomerState that the tests expect after a completion is the one picked here.
    void OnProcessEnd() override {
        ProcessableBaseClass::OnProcessEnd();
        SwitchState(ProcessableStates::WaitingCustomerState);
    }
};

// The name registered here is the "type" the scene JSON gives the table. The declared base goes
// with how SetUp finds the table, which is as a ProcessableBaseClass and not as a FreeingStation.
void RegisterProcessableTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<FreeingStation>("FreeingStation").Inherits<ProcessableBaseClass>();
}

constexpr float kQuarterStep = 0.25f;  // exact in binary, so durations land on whole frames

// Each test gets its own runtime, scene, wallet and in-memory prefs, so money, timers and
// subscriptions never carry over from one test to the next. The table starts without a track; a
// test that needs durations or revenue calls GiveTrack first.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.registerTypes = RegisterProcessableTestTypes;
        // The runtime shares this store with the fixture, which lets GiveTrack write saved values
        // after the scene has loaded.
        options.prefs = prefs;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        auto scene = nlohmann::json::parse(R"({"objects": [
          {"id": "bus", "behaviours": [{"type": "EventManager"}]},
          {"id": "wallet", "behaviours": [{"type": "MoneyHandler"}]},
          {"id": "registry", "behaviours": [{"type": "ManagerHolder"}]},
          {"id": "table", "behaviours": [{"type": "FreeingStation", "fields": {
              "demandableType": "Burger", "isRevenueProcessable": true, "currentState": "WaitingCustomerState",
              "payPosition": "@pay", "processSlider": "@fill/Image"}}],
           "children": [
             {"id": "pay"},
             {"id": "fill", "active": false, "behaviours": [{"type": "Image", "fields": {"fillAmount": 0.7}}]}
           ]}
        ]})");
        // A fatal failure here ends SetUp and keeps the test body from running, so nothing below
        // works on a scene that did not load.
        ASSERT_TRUE(test::LoadScene(*rt, scene, "station", 1));
        station = test::Find<ProcessableBaseClass>(*rt, "table");
        fill = test::Find<Image>(*rt, "fill");
        // Records the place and amount of each raised payment. The wallet's balance is checked
        // apart from this, through Money().
        EventManager::Instance()->OnMoneyChangedWPos.Subscribe(
            Handler<Transform*, int64_t>::Make(this, 0, [this](Transform* at, int64_t amount) {
                payments.push_back({at, amount});
            }));
    }
    // A burger track whose saved state gives these times and this revenue.
    void GiveTrack(float workTime, float customerTime, float revenue = 10.0f) {
        // The keys start with the track's name, so they must change together with the "TestTrack"
        // given to the constructor below. They are written before the track is built, so the
        // values are there whenever it reads them.
        prefs->SetFloat("TestTrackWorkSpeed1", workTime);
        prefs->SetFloat("TestTrackcustomerTime1", customerTime);
        prefs->SetFloat("TestTrackMoneyUpgrade1", revenue);
        // The specification list is empty, which leaves the saved values above as the source of
        // the times and the revenue.
        track = std::make_shared<UpgradeProcessable>("TestTrack", std::vector<UpgradeSpesification>{}, data);
        station->InitializeData(track);
    }
    // Time moves only through here, a quarter second per frame: Run(2) is 0.5 seconds and Run(8)
    // is 2.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) rt->Frame(kQuarterStep);
    }
    int64_t Money() { return MoneyHandler::Instance()->Money(); }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    // Members are destroyed in reverse order, so the runtime goes before the console sink and the
    // prefs declared above it.
    std::unique_ptr<Runtime> rt;
    UpgradeData data;
    std::shared_ptr<UpgradeProcessable> track;
    // This and fill point at components owned by the loaded scene, so they are usable only while
    // rt keeps that scene.
    ProcessableBaseClass* station = nullptr;
    Image* fill = nullptr;
    std::vector<std::pair<Transform*, int64_t>> payments;
    // Nothing counts by itself: a test has to subscribe a handler to OnProcessComplete that raises
    // this.
    int completions = 0;
};

TEST_F(StationTest, ArrivalsSetTheirStateWhateverTheStationWasDoing) {
    GiveTrack(1.0f, 1.0f);
    std::vector<ProcessableStates> seenByWorkerHandler;
    station->OnWorkerArrivesEvent.Subscribe(
        Handler<>::Make(this, 1, [&] { seenByWorkerHandler.push_back(station->GetState()); }));

    station->OnSelected();
    EXPECT_EQ(station->GetState(), ProcessableStates::OnTheWayState);
    station->OnCustomerArrives();  // served without a worker: the process starts, fill shown at 0
    EXPECT_EQ(station->GetState(), ProcessableStates::OnCustomerUpdate);
    EXPECT_TRUE(fill->gameObject().activeSelf());
    // The scene loads the fill inactive and at 0.7, so a 0 here can only come from the start of
    // the process.
    EXPECT_EQ(fill->fillAmount, 0.0f);

    station->needWorker = true;
    // The customer's process is still running at this point, and the arrival replaces that state
    // all the same.
    station->OnCustomerArrives();
    EXPECT_EQ(station->GetState(), ProcessableStates::WaitingWorkerState);
    station->OnWorkerArrives();  // the waiting customer hears it before the state changes
    EXPECT_EQ(station->GetState(), ProcessableStates::OnWorkerUpdate);
    // A single entry holding the old state shows that the event was raised once, and before
    // OnWorkerUpdate was set.
    EXPECT_EQ(seenByWorkerHandler, std::vector<ProcessableStates>{ProcessableStates::WaitingWorkerState});
}

// The whole run against a work time of 1: two frames bring the timer to 0.5, the interruption
// holds it there, and two more frames bring it to 0.75 and then 1.0, where the process completes.
TEST_F(StationTest, AnInterruptedProcessResumesFromItsElapsedTime) {
    GiveTrack(1.0f, 1.0f);
    station->OnProcessComplete.Subscribe(Handler<>::Make(this, 1, [this] { ++completions; }));
    station->OnWorkerArrives();
    Run(2);
    EXPECT_FLOAT_EQ(station->timer, 0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);

    station->needWorker = true;
    station->OnCustomerArrives();  // leaves the process states: nothing advances, nothing resets
    // Eight frames are 2 seconds, enough to complete the process twice if the timer were still
    // running.
    Run(8);
    EXPECT_FLOAT_EQ(station->timer, 0.5f);
    EXPECT_EQ(completions, 0);

    station->OnWorkerArrives();  // the fill starts again at 0, the timer does not
    EXPECT_EQ(fill->fillAmount, 0.0f);
    Run(1);
    EXPECT_EQ(completions, 0);
    // The fill is worked out again from the kept timer, 0.75 of 1, so the 0 shown on resuming
    // lasts only until the next frame.
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.75f);
    // The timer now equals the duration exactly, and reaching it is enough to complete.
    Run(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(station->timer, 0.0f);
    EXPECT_EQ(station->GetState(), ProcessableStates::WaitingCustomerState);
    EXPECT_FALSE(fill->gameObject().activeSelf());
}

TEST_F(StationTest, EachProcessStateTakesItsDurationAnewEveryFrame) {
    // In the first three rows the other time is 2 seconds, or 8 frames, so a state reading the
    // wrong one would miss its frame count.
    const struct {
        const char* name;
        ProcessableStates state;
        float workTime, customerTime;
        int framesToComplete;
    } cases[] = {
        {"the worker's process runs on the work time", ProcessableStates::OnWorkerUpdate, 0.5f, 2.0f, 2},
        {"the starting process runs on the work time", ProcessableStates::OnUpdate, 0.5f, 2.0f, 2},
        {"the customer's process runs on the customer time", ProcessableStates::OnCustomerUpdate, 2.0f, 0.5f,
         2},
        {"a duration of 0 completes in the first frame", ProcessableStates::OnCustomerUpdate, 2.0f, 0.0f, 1},
        {"a negative duration completes in the first frame", ProcessableStates::OnWorkerUpdate, -1.0f, 2.0f,
         1},
    };
    // Subscribed once, outside the loop; a subscription per row would count each completion
    // several times.
    station->OnProcessComplete.Subscribe(Handler<>::Make(this, 1, [this] { ++completions; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTrack(c.workTime, c.customerTime);
        completions = 0;
        // The completion of the row before has put the timer back to 0, so each row starts from
        // nothing.
        station->SwitchState(c.state);
        // For the rows that complete in one frame this is Run(0), which checks that entering the
        // state does not complete the process by itself.
        Run(c.framesToComplete - 1);
        EXPECT_EQ(completions, 0);
        Run(1);
        EXPECT_EQ(completions, 1);
    }

    // A faster track takes effect in the middle of a running process.
    GiveTrack(2.0f, 2.0f);
    completions = 0;
    station->SwitchState(ProcessableStates::OnWorkerUpdate);
    // These frames bring the timer to 0.5 of 2. With the work time then cut to 1, the next frame
    // gives 0.75 and the one after completes; a duration fixed at the start would need 8 frames in
    // all.
    Run(2);
    track->SpeedUpgrade(1.0f);  // halves the work time to 1
    Run(1);
    EXPECT_EQ(completions, 0);
    Run(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(StationTest, OutsideTheProcessStatesTheTimerStandsStill) {
    GiveTrack(0.25f, 0.25f);
    // A value other than 0 tells a timer that stands still from one that is reset. One step would
    // make it 0.35, already past the duration of 0.25.
    station->timer = 0.1f;
    for (ProcessableStates s : {ProcessableStates::Empty, ProcessableStates::WaitingCustomerState,
                                ProcessableStates::WaitingWorkerState, ProcessableStates::OnTheWayState}) {
        station->SwitchState(s);
        Run(3);
        EXPECT_FLOAT_EQ(station->timer, 0.1f);
        EXPECT_EQ(station->GetState(), s);
    }
}

TEST_F(StationTest, CompletionCallsItsSubscribersInTheProcessStateThenEndsTheProcess) {
    GiveTrack(0.5f, 0.5f);
    std::vector<std::string> log;
    // The line is put together inside the handler because the state and the fill have changed
    // again by the time Run returns.
    station->OnProcessComplete.Subscribe(Handler<>::Make(this, 1, [&] {
        log.push_back("first sees state " + std::to_string(static_cast<int>(station->GetState())) +
                      ", timer " + std::to_string(station->timer) + ", fill shown " +
                      std::to_string(fill->gameObject().activeSelf()));
    }));
    station->OnCustomerArrives();
    Run(2);
    ASSERT_EQ(log.size(), 1u);
    // The 5 is the number of OnCustomerUpdate, so reordering the enum breaks this text. The timer
    // is already back at 0 when subscribers are called, while the fill is hidden only afterwards.
    EXPECT_EQ(log[0], "first sees state 5, timer 0.000000, fill shown 1");
    EXPECT_EQ(station->GetState(), ProcessableStates::WaitingCustomerState);
    EXPECT_FALSE(fill->gameObject().activeSelf());
}

TEST_F(StationTest, PayTruncatesTheFloatProductAndShowsItAtThePayPosition) {
    const struct {
        float revenue, multiplier;
        bool revenueProcessable;
        int64_t paid;
    } cases[] = {
        {7.5f, 2.0f, true, 15},
        {3.9f, 1.0f, true, 3},
        {50.0f, 1.15f, true, 57},  // 57.5 in float: truncated, not rounded
        {10.0f, 2.0f, false, 0},   // pays nothing and raises nothing
    };
    Transform* payAt = &rt->activeScene()->FindByFileId("pay")->transform();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revenue);
        GiveTrack(1.0f, 1.0f, c.revenue);
        RewardedStrings::Of(*rt).PriceMultiplier = c.multiplier;
        station->isRevenueProcessable = c.revenueProcessable;
        payments.clear();
        // The wallet keeps its money from row to row, so each payment is measured as a difference.
        const int64_t before = Money();
        station->Pay();
        EXPECT_EQ(Money() - before, c.paid);
        if (c.revenueProcessable) {
            ASSERT_EQ(payments.size(), 1u);
            EXPECT_EQ(payments[0].first, payAt);
            EXPECT_EQ(payments[0].second, c.paid);
        } else {
            // A station that is not a revenue one raises no event at all, rather than one with an
            // amount of 0.
            EXPECT_TRUE(payments.empty());
        }
    }
}

// Completion must reach everyone who was subscribed when it was raised, even if a handler removes
// others on the way.
TEST_F(StationTest, TwoCustomersOnOneCompletionBothPayEvenWhenTheFirstUnsubscribesBoth) {
    GiveTrack(0.25f, 0.25f, 20.0f);
    struct Customer {
        ProcessableBaseClass* station;
        Customer* other;
        void Served() {
            station->Pay();
            station->OnProcessComplete.Unsubscribe(this, &Customer::Served);
            station->OnProcessComplete.Unsubscribe(other, &Customer::Served);
        }
    };
    // Each customer needs the other's address, so a is linked to b only once b exists.
    Customer a{station, nullptr}, b{station, &a};
    a.other = &b;
    station->OnProcessComplete.Subscribe(&a, &Customer::Served);
    station->OnProcessComplete.Subscribe(&b, &Customer::Served);
    const int64_t before = Money();
    station->OnCustomerArrives();
    Run(1);
    // Two payments of 20. If the first customer's unsubscribing took effect during the call, only
    // 20 would arrive.
    EXPECT_EQ(Money() - before, 40);
    EXPECT_TRUE(station->OnProcessComplete.Empty());
}

TEST_F(StationTest, AProcessWithoutATrackWaitsAndSaysSoOnce) {
    station->SwitchState(ProcessableStates::OnCustomerUpdate);
    // Four frames in a process state, so a message written per frame would show up four times in
    // the count below.
    Run(4);
    EXPECT_EQ(station->timer, 0.0f);
    EXPECT_EQ(station->GetState(), ProcessableStates::OnCustomerUpdate);
    int lines = 0;
    for (auto& line : console->lines) lines += line.find("without an upgrade track") != std::string::npos;
    EXPECT_EQ(lines, 1);
    station->Pay();  // nothing to pay from
    EXPECT_TRUE(payments.empty());
    GiveTrack(0.5f, 0.5f);
    // The station never left its process state, so the new track is enough to go on: 0.5 seconds
    // from a timer of 0 are two frames, with no new arrival.
    Run(2);
    EXPECT_EQ(station->GetState(), ProcessableStates::WaitingCustomerState);
}

}  // namespace
}  // namespace fizz
