// Workers on a real navigation surface: who takes a waiting station, the walk, the work and the
// return to a waiting spot, the sleep effect, arrival distances and the saved walking speed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/media/ParticleEffect.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/core/EventManager.h"
#include "game/simulation/ScenePositionHandler.h"
#include "tests/game/simulation/WorkerTestScene.h"

namespace fizz {
namespace {

using namespace workertest;

// Steps workers frame by frame over a built navigation surface and checks which station each one
// takes, how it gets there, what it does there and where it goes afterwards. A test assembles its
// scene as JSON, loads it with Start, hands the stations their times through GiveTrack and then
// advances frames, sampling state between them. GiveTrack has to follow Start because it looks the
// stations up in the loaded scene. The state predicates compare the worker's current state pointer
// with the addresses of the state objects inside that same worker, so they hold for one worker at
// a time.
class WorkerTest : public RestaurantTest {
protected:
    bool Idle(WorkerAIManager& w) { return w.currentState == &w.decisionState; }
    bool Going(WorkerAIManager& w) { return w.currentState == &w.goingProcessable; }
    bool Working(WorkerAIManager& w) { return w.currentState == &w.processingState; }
    // Compares with exactly zero, so an agent that is still slowing down does not count as still.
    bool Still(const std::string& id) { return glm::length(Part<NavMeshAgent>(id).velocity()) == 0.0f; }
    // The arguments are x then z, so a forward of (0, 0, 1) gives 0 degrees and (1, 0, 0) gives
    // atan2(1, 0) = 90, which is east in these scenes.
    float Yaw(const std::string& id) {
        const glm::vec3 f = Find(id).transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // Relies on the ids Restaurant gives its spots, numbered from 0 in the order they were passed.
    Transform* Spot(int i) { return &Find("spot" + std::to_string(i)).transform(); }
};

TEST_F(WorkerTest, TwoIdleWorkersAndOneWaitingStationTheFirstTakesItWorksAndReturns) {
    json objects = Restaurant({{-6, 0, -6}});  // one spot: the second worker gets none
    objects.push_back(Worker("w1", {-6, 0, -6}));
    objects.push_back(Worker("w2", {-6, 0, 6}));
    objects.push_back(BurgerTable("t", {6, 0, 0}, "WaitingWorkerState"));
    Start(objects);
    GiveTrack({"t"}, 1.0f, 1.0f);
    WorkerAIManager& w1 = WorkerOf("w1");
    WorkerAIManager& w2 = WorkerOf("w2");
    ProcessableBaseClass& table = Station("t");
    const glm::vec3 w2Start = PositionOf("w2");
    // Read straight after loading, before the test runs a frame of its own: the only spot has
    // already gone to the worker listed first.
    EXPECT_EQ(w1.decisionState.waitPos.get(), Spot(0));
    EXPECT_EQ(w2.decisionState.waitPos.get(), nullptr);

    Run(test::kFrameStep);  // the worker updated first takes the station and reserves it at once
    EXPECT_TRUE(Going(w1));
    EXPECT_EQ(w1.currentProcessable.get(), &table);
    EXPECT_EQ(table.GetState(), ProcessableStates::OnTheWayState);
    EXPECT_TRUE(Idle(w2));
    // The state, the label and the running flag are checked one frame apart, in that order, so
    // merging these single-frame runs would change what is asserted.
    Run(test::kFrameStep);
    EXPECT_EQ(Part<Label>("w1-label").text, "WorkerAIGoingProcessable");
    Run(test::kFrameStep);  // its agent sets off the frame after it is given the station's spot
    EXPECT_TRUE(Part<Animator>("w1").GetBool("isRunning"));

    // Once set, the flag stays set, so a departure from idleness that lasts a single frame is
    // still caught at the end of the test.
    bool w2LeftIdleness = false;
    auto w2StaysIdle = [&] { w2LeftIdleness = w2LeftIdleness || !Idle(w2); };
    // RunUntil calls the condition after every frame, which lets it watch the second worker on the
    // way. A positive result means the state was reached, since the time limit gives -1.
    ASSERT_GT(RunUntil([&] {
                  w2StaysIdle();
                  return Working(w1);
              }),
              0.0f);
    EXPECT_EQ(table.GetState(), ProcessableStates::OnWorkerUpdate);
    // The table stands at x 6 and its worker spot 1.5 to the west, so the worker has to end at
    // (4.5, 0, 0).
    EXPECT_NEAR(glm::distance(PositionOf("w1"), PositionOf("t-worker")), 0.0f, 1e-4f);
    EXPECT_NEAR(Yaw("w1"), 90.0f, 0.01f);  // facing the table's look point, east of its spot
    EXPECT_TRUE(Part<Animator>("w1").GetBool("isCleaning"));
    EXPECT_FALSE(Find("w1-sleep").activeSelf());

    // The count starts from the frame in which work was first seen, so the result should be the
    // track's 1 second of work, give or take two frames.
    const float workSeconds = RunUntil([&] {
        w2StaysIdle();
        return Idle(w1);
    });
    EXPECT_NEAR(workSeconds, 1.0f, 2 * test::kFrameStep);
    EXPECT_EQ(table.GetState(), ProcessableStates::WaitingCustomerState);
    EXPECT_EQ(Stats().cleanings, 1);
    EXPECT_FALSE(Part<Animator>("w1").GetBool("isCleaning"));
    // Nobody else asked for a spot during the job, so the first free one is the spot this worker
    // started from.
    EXPECT_EQ(w1.decisionState.waitPos.get(), Spot(0));
    ASSERT_GT(RunUntil([&] {
                  w2StaysIdle();
                  return glm::distance(PositionOf("w1"), Spot(0)->position()) < 0.05f && Still("w1");
              }),
              0.0f);

    // The animator flag and the label are read one frame after the worker has come to rest.
    Run(test::kFrameStep);
    EXPECT_FALSE(Part<Animator>("w1").GetBool("isRunning"));
    EXPECT_EQ(Part<Label>("w1-label").text, "WorkerAIDecisionState");

    // The worker without a spot never moved, and shows the sleep effect once it has stood still.
    EXPECT_FALSE(w2LeftIdleness);
    EXPECT_NEAR(glm::distance(PositionOf("w2"), w2Start), 0.0f, 1e-4f);
    EXPECT_TRUE(Part<ParticleEffect>("w2-sleep").isPlaying());
}

// The far table is listed first. Its worker spot is at (10.5, 0, 12), about 20.4 from the worker,
// while the near one's is at (-4.5, 0, 0), only 1.5 away, so a choice by distance would fail here.
// The far table is also of another kind.
TEST_F(WorkerTest, TakesTheFirstWaitingStationOfTheRegistryHoweverFarAndWhateverItsKind) {
    json objects = Restaurant({{-6, 0, 0}});
    objects.push_back(Worker("w", {-6, 0, 0}));
    objects.push_back(Table("CokeTableProcessor", "far", {12, 0, 12}, "WaitingWorkerState", true,
                            json::object(), json::array()));
    objects.push_back(BurgerTable("near", {-3, 0, 0}, "WaitingWorkerState"));
    Start(objects);
    GiveTrack({"far", "near"}, 1.0f, 1.0f);
    Run(test::kFrameStep);
    EXPECT_EQ(WorkerOf("w").currentProcessable.get(), &Station("far"));
    EXPECT_EQ(Station("near").GetState(), ProcessableStates::WaitingWorkerState);
}

// Three workers share four tables for 3600 frames, and after each frame no table may have more
// than one worker going to it or working at it.
TEST_F(WorkerTest, NoStationIsEverChosenByTwoWorkersAtOnce) {
    json objects = Restaurant({{-8, 0, -8}, {-8, 0, 0}, {-8, 0, 8}});
    const std::vector<std::string> workers = {"w0", "w1", "w2"};
    const std::vector<std::string> tables = {"t0", "t1", "t2", "t3"};
    for (size_t i = 0; i < workers.size(); ++i)
        objects.push_back(Worker(workers[i], {-8, 0, -8.0f + 8.0f * static_cast<float>(i)}));
    // Puts the tables at z -9, -3, 3 and 9, all at x 6, across the floor from the workers at x -8.
    for (size_t i = 0; i < tables.size(); ++i)
        objects.push_back(BurgerTable(tables[i], {6, 0, -9.0f + 6.0f * static_cast<float>(i)}));
    Start(objects);
    GiveTrack(tables, 0.5f, 0.3f);

    std::map<std::string, int> jobs;
    std::map<const WorkerAIManager*, bool> wasWorking;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // A customer sits down at every free table and eats, so tables keep turning dirty.
        for (const std::string& t : tables) {
            // Only a table that is waiting for a customer gets one, so the test never interrupts a
            // table that is in use or waiting to be cleaned.
            if (Station(t).GetState() == ProcessableStates::WaitingCustomerState)
                Station(t).OnCustomerArrives();
        }
        rt->Frame(test::kFrameStep);
        // Rebuilt each frame, so it counts present claims only. Workers still walking are
        // included, because a station has to be reserved from the moment it is chosen.
        std::map<const ProcessableBaseClass*, int> takers;
        for (const std::string& id : workers) {
            WorkerAIManager& w = WorkerOf(id);
            if (Going(w) || Working(w)) ++takers[w.currentProcessable.get()];
            if (Working(w)) {
                ASSERT_EQ(w.currentProcessable->GetState(), ProcessableStates::OnWorkerUpdate) << id;
                // Counts a job only on the change from not working to working, so a job that lasts
                // many frames counts once. A worker not yet in the map reads as false, which makes
                // its first job count too.
                if (!wasWorking[&w]) ++jobs[id];
            }
            // Has to come after the comparison above, or the change would never be seen.
            wasWorking[&w] = Working(w);
        }
        for (const auto& [station, count] : takers)
            ASSERT_LE(count, 1) << station->gameObject().name << " at frame " << frame;
    }
    // These lower bounds keep the test from passing with idle workers: each must have started at
    // least three jobs, and the tables must have been cleaned thirty times in all.
    for (const std::string& id : workers) EXPECT_GE(jobs[id], 3) << id;
    EXPECT_GE(Stats().cleanings, 30);
}

// The effect lasts only 0.5 seconds here, so it ends several times within the run and the replay
// can be observed.
TEST_F(WorkerTest, SleepEffectStartsOneStillSecondAfterReachingTheSpotAndReplaysWhileStill) {
    json objects = Restaurant({{0, 0, 0}});
    objects.push_back(Worker("w", {0, 0, -5}, 0.5f));
    Start(objects);
    ParticleEffect& sleep = Part<ParticleEffect>("w-sleep");
    Run(test::kFrameStep);
    EXPECT_TRUE(sleep.gameObject().activeSelf());  // shown for idleness, not yet playing
    EXPECT_FALSE(sleep.isPlaying());

    float arrivedAt = -1.0f, sleptAt = -1.0f;
    bool walked = false, playedWhileWalking = false;
    // Starts at 2 because the single frame above was the first, which keeps the computed time in
    // step with the frames run.
    for (int frame = 2; frame <= 5 * 60; ++frame) {
        rt->Frame(test::kFrameStep);
        const float now = static_cast<float>(frame) * test::kFrameStep;
        const bool still = Still("w");
        walked = walked || !still;
        if (!still) playedWhileWalking = playedWhileWalking || sleep.isPlaying();
        // The worker also stands still before it sets off, so arrival is the first still frame
        // after some movement. Without the walked flag that early frame would be taken for the
        // arrival.
        if (walked && still && arrivedAt < 0.0f) arrivedAt = now;
        if (sleep.isPlaying() && sleptAt < 0.0f) sleptAt = now;
        // From its first start on, the effect must be playing after every frame, so an ended one
        // has to be restarted before the next check.
        if (sleptAt >= 0.0f) {
            EXPECT_TRUE(sleep.isPlaying()) << "an ended sleep effect plays again at " << now;
        }
    }
    EXPECT_FALSE(playedWhileWalking);
    ASSERT_GT(arrivedAt, 0.0f);
    ASSERT_GT(sleptAt, 0.0f);
    // The one still frame before the walk began counts too, as standing still does whenever.
    EXPECT_NEAR(sleptAt - arrivedAt, 1.0f - test::kFrameStep, 1.5f * test::kFrameStep);
}

TEST_F(WorkerTest, AFinishedWorkerTakesTheFirstFreeSpotNotTheOneItHeld) {
    json objects = Restaurant({{-6, 0, -6}, {-6, 0, 6}});
    objects.push_back(Worker("w", {-6, 0, -6}));
    objects.push_back(BurgerTable("t", {6, 0, 0}));
    Start(objects);
    GiveTrack({"t"}, 0.5f, 0.5f);
    WorkerAIManager& w = WorkerOf("w");
    Run(test::kFrameStep);
    EXPECT_EQ(w.decisionState.waitPos.get(), Spot(0));

    // The job appears only now, so the worker already holds the first spot when it is called away.
    Station("t").SwitchState(ProcessableStates::WaitingWorkerState);
    Run(test::kFrameStep);
    ASSERT_TRUE(Going(w));
    // The spot left behind is free at once; somebody else takes it meanwhile.
    EXPECT_EQ(ScenePositionHandler::Instance()->GetWorkerPosition(&Find("registry")), Spot(0));

    ASSERT_GT(RunUntil([&] { return Working(w); }), 0.0f);
    ASSERT_GT(RunUntil([&] { return Idle(w); }), 0.0f);
    // The registry object still holds the first spot, so the search for a free one ends at the
    // second.
    EXPECT_EQ(w.decisionState.waitPos.get(), Spot(1));
    EXPECT_GT(RunUntil([&] { return glm::distance(PositionOf("w"), Spot(1)->position()) < 0.05f; }), 0.0f);
}

TEST_F(WorkerTest, AWorkerDestroyedMidJobLeavesTheStationsCompletionList) {
    json objects = Restaurant({{-6, 0, 0}});
    objects.push_back(Worker("w", {-6, 0, 0}));
    objects.push_back(BurgerTable("t", {6, 0, 0}, "WaitingWorkerState"));
    Start(objects);
    GiveTrack({"t"}, 1.0f, 1.0f);
    ProcessableBaseClass& table = Station("t");
    ASSERT_GT(RunUntil([&] { return Working(WorkerOf("w")); }), 0.0f);
    // The single entry is the subscription of the worker now at work.
    EXPECT_EQ(table.OnProcessComplete.Count(), 1u);

    Find("w").Destroy();
    Run(test::kFrameStep);
    EXPECT_EQ(table.OnProcessComplete.Count(), 0u);
    // Together with the frame above, this second exceeds the 1 second of work, so the cleaning has
    // had time to end.
    Run(1.0f);  // the cleaning still completes, with nobody left to call back
    EXPECT_EQ(table.GetState(), ProcessableStates::WaitingCustomerState);
}

// The table at x 2.5 puts the spot at x 1. From x 0 the distance is exactly 1, which is not close
// enough, and from 0.01 it is 0.99, which is. Were the height difference of 3 counted, neither
// case could arrive.
TEST_F(WorkerTest, ArrivesOnlyCloserThanOneToTheSpotAtItsOwnHeight) {
    struct Case {
        float workerX;
        bool arrives;
    };
    // The worker spot is at (1, 3, 0); the worker's height stands in for the spot's.
    for (const Case c : {Case{0.0f, false}, Case{0.01f, true}}) {
        json objects = Restaurant({});
        objects.push_back(Worker("w", {0, 0, 0}));
        objects.push_back(BurgerTable("t", {2.5f, 3, 0}, "WaitingWorkerState"));
        Start(objects);
        // Five seconds of work keep the arriving worker's job running well past the four frames
        // checked below.
        GiveTrack({"t"}, 5.0f, 5.0f);
        // With the agent off, nothing walks the worker towards the spot, so the distance under
        // test stays the one set below.
        Part<NavMeshAgent>("w").SetEnabled(false);  // stands where it is put
        Find("w").transform().SetPosition({c.workerX, 0, 0});
        Run(4 * test::kFrameStep);
        WorkerAIManager& w = WorkerOf("w");
        EXPECT_EQ(Working(w), c.arrives) << c.workerX;
        EXPECT_EQ(Station("t").GetState(),
                  c.arrives ? ProcessableStates::OnWorkerUpdate : ProcessableStates::OnTheWayState);
    }
}

TEST_F(WorkerTest, AtAFriesTableTheCustomerHearsTheCompletionBeforeTheWorker) {
    // Without needing a worker the customer waits for the process at once; needing one, it waits
    // for the worker and then for the process, subscribing while the worker arrives.
    for (const bool needWorker : {false, true}) {
        json objects = Restaurant({{-6, 0, 0}});
        objects.push_back(Worker("w", {-6, 0, 0}));
        objects.push_back(Table("FriesTableProcessor", "f", {6, 0, 0}, "WaitingCustomerState", needWorker,
                                {{"fries", "@f-fries"}, {"eatPartcle", "@f-eat/ParticleEffect"}},
                                json::array({Obj("f-fries", {0, 1, 0}, json::array(), json::array(), false),
                                             Particle("f-eat")})));
        Start(objects);
        GiveTrack({"f"}, 1.0f, 1.0f);
        WorkerAIManager& w = WorkerOf("w");
        ProcessableBaseClass& table = Station("f");
        Run(test::kFrameStep);

        int paid = 0;
        // Sampled inside the customer's callback. Had the worker been told first, it would already
        // have left its working state and this would stay false.
        bool workerStillThere = false;
        auto awaitCompletion = [&] {
            table.OnProcessComplete.Subscribe(Handler<>::Make(this, 0, [&] {
                ++paid;
                workerStillThere = Working(w);
            }));
        };
        table.OnCustomerArrives();
        if (table.needWorker)
            table.OnWorkerArrivesEvent.Subscribe(Handler<>::Make(this, 1, awaitCompletion));
        else
            awaitCompletion();

        ASSERT_GT(RunUntil([&] { return Working(w); }), 0.0f) << needWorker;
        EXPECT_TRUE(Find("f-fries").activeSelf());
        EXPECT_TRUE(Part<Animator>("w").GetBool("isTalking"));
        ASSERT_GT(RunUntil([&] { return Idle(w); }), 0.0f) << needWorker;
        // Exactly one call is expected, whether the customer subscribed at once or while the
        // worker was arriving.
        EXPECT_EQ(paid, 1) << needWorker;
        EXPECT_TRUE(workerStillThere) << needWorker;
        EXPECT_EQ(table.GetState(), ProcessableStates::WaitingCustomerState);
        EXPECT_FALSE(Part<Animator>("w").GetBool("isTalking"));
    }
}

// The base speed is 8 and each event adds 3 to every living worker, giving 11 and then 14. The
// value is stored under a key that ends in the scene number.
TEST_F(WorkerTest, SpeedUpgradeRaisesEveryWorkerAtOnceAndIsKeptPerScene) {
    json objects = Restaurant({});
    objects.push_back(Worker("w1", {0, 0, 0}));
    objects.push_back(Worker("w2", {3, 0, 0}));
    Start(objects, 1);
    EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w1").speed, 8.0f);

    EventManager::Instance()->UpgradeWorkerSpeed();  // each worker's own copy: +3, not +6
    EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w1").speed, 11.0f);
    EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w2").speed, 11.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("SpeedWorkerAI1"), 11.0f);

    Find("w2").Destroy();  // a worker that is gone no longer hears the event
    Run(test::kFrameStep);
    EventManager::Instance()->UpgradeWorkerSpeed();
    EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w1").speed, 14.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("SpeedWorkerAI1"), 14.0f);

    Start(Restaurant({}), 2);  // no worker: nothing is stored
    EventManager::Instance()->UpgradeWorkerSpeed();
    EXPECT_FALSE(prefs->HasKey("SpeedWorkerAI2"));

    objects = Restaurant({});
    objects.push_back(Worker("w", {0, 0, 0}));
    // The preference store outlives the scene change and still holds 14 for scene 1, so a start at
    // 8 shows that scene 2 does not read that key.
    Start(objects, 2);
    EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w").speed, 8.0f);
    EventManager::Instance()->UpgradeWorkerSpeed();
    EXPECT_FLOAT_EQ(prefs->GetFloat("SpeedWorkerAI2"), 11.0f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("SpeedWorkerAI1"), 14.0f);
}

TEST_F(WorkerTest, SavedSpeedIsLoadedAndADamagedOneFallsBackToTheBase) {
    struct Case {
        float saved;
        float speed;
        bool reported;
    };
    // A finite positive speed is accepted and capped, so 1e30 becomes 200 without a report. NaN,
    // infinity and a negative speed give the base of 8 and a console message.
    for (const Case c : {Case{20.0f, 20.0f, false}, Case{std::nanf(""), 8.0f, true},
                         Case{INFINITY, 8.0f, true}, Case{-3.0f, 8.0f, true}, Case{1.0e30f, 200.0f, false}}) {
        // Must be stored before Start, because the worker's speed is checked right after loading.
        prefs->SetFloat("SpeedWorkerAI1", c.saved);
        // The sink is shared by all the cases, so a message left from the one before would be
        // mistaken for this one's.
        console->lines.clear();
        json objects = Restaurant({});
        objects.push_back(Worker("w", {0, 0, 0}));
        Start(objects, 1);
        EXPECT_FLOAT_EQ(Part<NavMeshAgent>("w").speed, c.speed) << c.saved;
        EXPECT_EQ(console->Contains("is not a speed"), c.reported) << c.saved;
    }
}

}  // namespace
}  // namespace fizz
