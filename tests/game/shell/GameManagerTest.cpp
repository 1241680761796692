// The game manager: navigation rebuilds, the social platform start-up, the first level
// preparation before it subscribes, the one-time rating request and the stop of play.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/shell/GameManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Counts the level preparations it hears while enabled.
class PrepareProbe : public Behaviour {
public:
    int heard = 0;

protected:
    // Subscribing happens only here, so a preparation raised before this object is enabled is
    // missed. The first-preparation test depends on that gap.
    void OnEnable() override {
        if (EventManager* bus = EventManager::Instance())
            bus->OnPrepareLevel.Subscribe(this, &PrepareProbe::Heard);
    }
    // Removes the same object and member pair that OnEnable added. Without a bus there is nothing
    // to undo.
    void OnDisable() override {
        if (EventManager* bus = EventManager::Instance())
            bus->OnPrepareLevel.Unsubscribe(this, &PrepareProbe::Heard);
    }

private:
    void Heard() { ++heard; }
};

// Adds the probe to the game's own types, so that the scene's JSON can name it like any other
// behaviour.
void RegisterGameManagerTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<PrepareProbe>("PrepareProbe");
}

// Builds the object "gm". The fixture has a member of the same name that hides this function
// inside the tests, so they reach it only through SceneWith.
json Manager(json fields) {
    return {{"id", "gm"}, {"behaviours", {{{"type", "GameManager"}, {"fields", std::move(fields)}}}}};
}

// The order of the array matters. The bus comes first so that the others find it when enabled, and
// the manager stands between two probes so that a raise during its own enabling reaches "before"
// but not "after".
json SceneWith(json managerFields) {
    return {{"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "before"}, {"behaviours", {{{"type", "PrepareProbe"}}}}},
              {{"id", "nav"}, {"behaviours", {{{"type", "NavMeshSurface"}}}}},
              Manager(std::move(managerFields)),
              {{"id", "after"}, {"behaviours", {{{"type", "PrepareProbe"}}}}}}}};
}

class GameManagerTest : public ::testing::Test {
protected:
    // Tests with a table of cases call this again for each case. It renews the runtime, console
    // and recorders but keeps prefs, so a case that needs an empty store must replace prefs before
    // the call.
    void SetUp() override {
        // Assigning the new runtime directly would build it while the old one still lived. The
        // reset makes sure that two never exist together.
        rt.reset();
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameManagerTestTypes;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        // The recorders go in before a scene is loaded, so calls made while the manager starts are
        // already counted. The pointer belongs to this runtime and is renewed with it.
        services = &Services::Install(*rt, Services::CreateRecording(rt->console()));
    }
    // A failed assertion here leaves only this helper, and the calling test runs on.
    void Load(const json& managerFields) {
        ASSERT_TRUE(test::LoadScene(*rt, SceneWith(managerFields), "shell", 1));
    }
    GameManager& Manager() { return *GameManager::Instance(); }
    EventManager& Bus() { return *EventManager::Instance(); }
    RecordingSocialPlatform& Social() { return *services->Recorders()->social; }
    int RatingRequests() { return services->Recorders()->rating->showRequests; }
    int NavBuilds() { return rt->activeScene()->Service<SceneNavigation>().buildAttempts(); }
    int Heard(const char* id) {
        return test::Find<PrepareProbe>(*rt, id)->heard;
    }
    // Adding a half before the cast rounds to the nearest frame at 60 a second: 181 seconds give
    // 10860 frames and 0.5 seconds give 30, even if the product falls slightly short.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) rt->Frame(test::kFrameStep);
    }

    // Held by the fixture as well as the runtime, so a test can fill it before the start and read
    // it afterwards.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    Services* services = nullptr;
};

TEST_F(GameManagerTest, RebuildsNavigationWhenCreatedAndOnEveryBakeWhileEnabled) {
    Load({{"surface", "@nav"}});
    EXPECT_EQ(NavBuilds(), 1);
    rt->Frame(test::kFrameStep);  // the surface's own start finds it built and leaves it
    EXPECT_EQ(NavBuilds(), 1);
    Bus().Bake();
    Bus().Bake();
    EXPECT_EQ(NavBuilds(), 3);
    // Disabling drops the manager's bake handler, so the third bake leaves the count at 3: one
    // build from the load and two from the earlier bakes.
    Manager().SetEnabled(false);
    Bus().Bake();
    EXPECT_EQ(NavBuilds(), 3);
}

TEST_F(GameManagerTest, WithoutASurfaceItSaysSoAndBakesAreHarmless) {
    Load(json::object());
    Bus().Bake();
    EXPECT_TRUE(console->Contains("GameManager: no navigation surface is set"));
}

TEST_F(GameManagerTest, RaisesTheFirstPreparationBeforeSubscribingItself) {
    Load(json::object());
    // Only the probe enabled before the manager hears that first raise.
    EXPECT_EQ(Heard("before"), 1);
    EXPECT_EQ(Heard("after"), 0);
    // The three handlers are the two probes and the manager. Disabling the manager must leave
    // exactly the probes' two.
    EXPECT_EQ(Bus().OnPrepareLevel.Count(), 3u);
    EXPECT_EQ(Bus().LevelCompleted.Count(), 1u);
    EXPECT_EQ(Bus().LevelFailed.Count(), 1u);
    EXPECT_EQ(Bus().OnBake.Count(), 1u);
    Manager().SetEnabled(false);
    EXPECT_EQ(Bus().OnPrepareLevel.Count(), 2u);
    // The counts are unsigned, so a sum of zero proves that each of the three is zero.
    EXPECT_EQ(Bus().LevelCompleted.Count() + Bus().LevelFailed.Count() + Bus().OnBake.Count(), 0u);
}

TEST_F(GameManagerTest, SocialPlatformStartUp) {
    struct Case {
        const char* name;
        bool upBeforeStart;
        bool upWhenInitDone;
        int activations;
        bool failureLine;
    };
    const Case cases[] = {
        {"already initialised: activation at once", true, true, 1, false},
        {"initialised on completion: activation then", false, true, 1, false},
        {"still not initialised on completion: the failure line", false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs empty recorders and an empty console, or the activations and failure
        // line of one case would show up in the next.
        SetUp();
        // Must be set before the load, because the manager looks at it while the scene starts.
        Social().initialized = c.upBeforeStart;
        Load(json::object());
        // A platform that is already up gets no completion handler. One that is not gets exactly
        // one, which also makes the index 0 used below valid.
        ASSERT_EQ(Social().initCompleteHandlers.size(), c.upBeforeStart ? 0u : 1u);
        if (!c.upBeforeStart) {
            Social().initialized = c.upWhenInitDone;
            rt->activeScene()->FindByFileId("gm")->Destroy();  // the completion may outlive the manager
            // The frame lets the destruction take effect, so both callbacks below run with the
            // manager gone and must work without it.
            rt->Frame(test::kFrameStep);
            Social().initCompleteHandlers[0]();
            Social().gameShownHandlers[0](false);
        }
        EXPECT_EQ(Social().activations, c.activations);
        EXPECT_EQ(console->Contains(GameManager::kSocialInitFailedLine), c.failureLine);
    }
}

TEST_F(GameManagerTest, AsksForARatingOnceAfterThreeMinutesOfPlay) {
    struct Case {
        const char* name;
        bool storedAlready;
        bool playing;
        float timeScale;
        float seconds;  // real seconds run
        int requests;
        int requestsMuchLater;  // after 200 more seconds
    };
    const Case cases[] = {
        {"three minutes of play", false, true, 1.0f, 181.0f, 1, 1},
        {"just short of three minutes", false, true, 1.0f, 179.0f, 0, 1},
        {"already asked on this installation", true, true, 1.0f, 181.0f, 0, 0},
        {"play not running", false, false, 1.0f, 181.0f, 0, 0},
        {"frozen by an advertisement", false, true, 0.0f, 181.0f, 0, 0},
        {"double speed does not hurry it", false, true, 1.5f, 179.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is replaced and filled before SetUp, which hands it to the new runtime. A
        // store left from an earlier case would already hold the flag and suppress the request.
        prefs = std::make_shared<MemoryPrefsStore>();
        if (c.storedAlready) prefs->SetInt("rateUs", 1);
        SetUp();
        Load({{"IsPlayGame", c.playing}});
        // At a scale of 1.5, 179 real seconds are 268.5 scaled ones. No request by then shows that
        // real seconds are counted, while a scale of 0 still stops the count.
        rt->time().SetTimeScale(c.timeScale);
        Run(c.seconds);
        EXPECT_EQ(RatingRequests(), c.requests);
        // The "or" binds before the "?", so 1 is expected when the flag was stored beforehand or a
        // request was made, and 0 otherwise.
        EXPECT_EQ(prefs->GetInt("rateUs", 0), c.storedAlready || c.requests ? 1 : 0);
        // Brings the 179-second cases to 379 seconds, well past the threshold, and shows that the
        // 181-second case does not ask twice.
        Run(200.0f);
        EXPECT_EQ(RatingRequests(), c.requestsMuchLater);
    }
}

TEST_F(GameManagerTest, LevelEndStopsPlayAndFreezesEveryTweenWhereItIs) {
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed" : "completed");
        SetUp();
        // Starting at 170 puts the rating within reach: with the 20.5 seconds run below it would
        // pass 180 if play went on.
        Load({{"IsPlayGame", true}, {"rateUsTime", 170.0f}});
        Transform& panel = rt->activeScene()->FindByFileId("after")->transform();
        bool completed = false, delayedRan = false;
        rt->tweens().Move(panel, glm::vec3(10.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            completed = true;
        });
        // Still waiting when the level ends at 0.5 seconds, so it shows that pending calls are
        // dropped along with running moves.
        rt->tweens().DelayedCall(0.8f, [&] { delayedRan = true; });
        Run(0.5f);
        const glm::vec3 stoppedAt = panel.position();
        // Halfway through a linear move of 10 units x is about 5. This proves that the tween was
        // really moving before it was stopped.
        ASSERT_GT(stoppedAt.x, 4.0f);
        if (failed)
            Bus().Level_Failed();
        else
            Bus().Level_Complete();
        EXPECT_FALSE(Manager().IsPlayGame);
        Run(20.0f);  // past the tween's end and the rating threshold
        EXPECT_EQ(panel.position(), stoppedAt);
        EXPECT_FALSE(completed);
        EXPECT_FALSE(delayedRan);
        // The tweens are removed and not merely paused, so nothing can resume them later. That is
        // also why the position above can be compared exactly.
        EXPECT_EQ(rt->tweens().ActiveCount(), 0u);
        EXPECT_EQ(RatingRequests(), 0);
    }
}

TEST_F(GameManagerTest, RateAsksThePopupAtOnce) {
    Load(json::object());
    Manager().Rate();
    Manager().TapFirstTouch();
    EXPECT_EQ(RatingRequests(), 1);
    // The two calls together make one request and leave the flag unset, so asking by hand does not
    // use up the timed request.
    EXPECT_EQ(prefs->GetInt("rateUs", 0), 0);
}

}  // namespace
}  // namespace fizz
