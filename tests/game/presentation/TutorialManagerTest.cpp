// The tutorial: which requests are shown and which are dropped, the real-time delay, what a shown
// step does, the saved progress per scene and its restore, the developer key.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/presentation/TutorialManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Four steps. Steps 0 and 1 share one unlock action asset; step 0 also pops in an object.
nlohmann::json StepsScene() {
    return nlohmann::json::parse(R"({
      "assets": {
        "unlockWorker": {"type": "UnlockWorkerAction"},
        "askFirst": {"type": "TutorialDataAsset", "fields": {"TutorialIndex": 0}}
      },
      "objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "s0", "active": false}, {"id": "s1", "active": false},
        {"id": "s2", "active": false}, {"id": "s3", "active": false},
        {"id": "pop", "active": false, "transform": {"scale": 0.5}},
        {"id": "tm", "behaviours": [{"type": "TutorialManager", "fields": {"tutorials": [
          {"onChangeActions": ["asset:unlockWorker"], "TutorialObjects": ["@s0"],
           "animateObjects": [{"objectToAnimate": "@pop", "animateScale": [2, 2, 2]}]},
          {"onChangeActions": ["asset:unlockWorker"], "TutorialObjects": ["@s1"]},
          {"TutorialObjects": ["@s2"]},
          {"TutorialObjects": ["@s3"]}
        ]}}]}
      ]
    })");
}

class TutorialTest : public ::testing::Test {
protected:
    // Creates the runtime on the first call only. A later call loads another scene into the same
    // runtime over the same saved values, as a player changing scenes would. A test that needs a
    // clean start must reset rt and replace prefs before calling this.
    void Load(int sceneNumber = 1, const nlohmann::json& scene = StepsScene()) {
        if (!rt) {
            RuntimeOptions options;
            options.prefs = prefs;
            options.registerTypes = RegisterGameTypes;
            options.developerMode = developerMode;
            rt = std::make_unique<Runtime>(options);
        }
        // A failed ASSERT here leaves only this helper and not the calling test, which goes on
        // with whatever is loaded.
        ASSERT_TRUE(test::LoadScene(*rt, scene, "tutorial", sceneNumber));
        // The bus belongs to the loaded scene, so the counter is subscribed again after each load.
        // The check covers the scene that has no bus object. Key 0 is taken here, so a test adding
        // its own handler for the same owner uses another number.
        if (EventManager* bus = EventManager::Instance())
            bus->OnWorkerUnlocked.Subscribe(Handler<>::Make(this, 0, [this] { ++actionRuns; }));
    }
    // Looks the manager up on each call, so it stays right after a second Load. The result is
    // dereferenced at once, so the scene must hold a living manager.
    TutorialManager& Manager() { return *TutorialManager::Instance(); }
    // Copied into the options when the runtime is created, so a change counts only if it is made
    // before the first Load.
    bool developerMode = true;
    // Runs whole frames of 1/60 s until the asked time is covered, so the time is rounded up: 0.12
    // s takes 8 frames, because 7 cover only about 0.117 s.
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) rt->Frame(1.0f / 60.0f);
    }
    bool Active(const char* id) { return rt->activeScene()->FindByFileId(id)->activeSelf(); }
    // One character per step in step order: "1100" means that the objects of steps 0 and 1 are
    // active and the other two are not.
    std::string Shown() {
        std::string out;
        for (const char* id : {"s0", "s1", "s2", "s3"}) out += Active(id) ? '1' : '0';
        return out;
    }
    // An empty result means the key was never written, which a default of 0 could not tell apart
    // from a saved step 0.
    std::optional<int> Saved(int sceneNumber = 1) {
        std::string key = "TutorialProgress" + std::to_string(sceneNumber);
        if (!prefs->HasKey(key)) return std::nullopt;
        return prefs->GetInt(key);
    }

    // Kept by the fixture, so a test can fill it before the scene loads and read it after the
    // manager is gone.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
    // Counts the unlock events. It is not cleared by Load, so tests that loop over cases set it
    // back to 0 themselves.
    int actionRuns = 0;
};

// This value must never equal a step number used in a script; the largest one there is 99.
constexpr int kWait = 1000;  // in a script: let the pending shows run

struct DropCase {
    const char* name;
    std::vector<int> script;  // step requests, kWait between groups made in the same frame
    int expectedIndex;
    const char* expectedShown;
};

TEST_F(TutorialTest, OnlyTheStepRightAfterTheLastShownGoesThrough) {
    // In {0, 1, kWait} both shows are pending together. Step 0 runs first and moves the index from
    // -1 to 0, so step 1 is then the next step and passes. In {1, 0, kWait} step 1 is judged while
    // the index is still -1 and is dropped, and only step 0 is shown.
    const DropCase cases[] = {
        {"a fresh scene shows step 0", {0, kWait}, 0, "1000"},
        {"a step already shown is dropped", {0, kWait, 0, kWait}, 0, "1000"},
        {"a skip ahead is dropped, not queued", {0, kWait, 2, kWait, 1, kWait}, 1, "1100"},
        {"after its predecessor the same request goes through",
         {0, kWait, 2, kWait, 1, kWait, 2, kWait},
         2,
         "1110"},
        {"negative and beyond the last step are dropped", {-1, kWait, 4, kWait, 99, kWait}, -1, "0000"},
        {"each request is judged when its show runs", {0, 1, kWait}, 1, "1100"},
        {"a request made before its predecessor is dropped", {1, 0, kWait}, 0, "1000"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Load keeps an existing runtime, so without this reset the case would run on the previous
        // one with its old store.
        rt.reset();
        prefs = std::make_shared<MemoryPrefsStore>();
        actionRuns = 0;
        Load();
        for (int step : c.script) {
            // 0.2 s is twice the delay of a show, so each request made before this point has been
            // judged when the script goes on.
            if (step == kWait)
                Advance(0.2f);
            else
                Manager().StartTutorial(step);
        }
        EXPECT_EQ(Manager().currentTutorialIndex, c.expectedIndex);
        EXPECT_EQ(Shown(), c.expectedShown);
        // The store must agree with the index, and when no step was shown the key must not exist
        // at all.
        EXPECT_EQ(Saved(), c.expectedIndex < 0 ? std::nullopt : std::optional<int>(c.expectedIndex));
        // Steps 0 and 1 carry the action; it ran once per showing, never for a dropped request.
        EXPECT_EQ(actionRuns, c.expectedIndex >= 1 ? 2 : (c.expectedIndex == 0 ? 1 : 0));
    }
}

TEST_F(TutorialTest, TheShowWaitsATenthOfARealSecondAlsoWhileTimeIsStopped) {
    Load();
    rt->time().SetTimeScale(0.0f);  // an advertisement is on screen
    Manager().StartTutorial(0);
    // 0.05 s is half the delay, so nothing may have happened yet. The next 0.1 s brings the total
    // to about 0.15 s. A delay counted in scaled time would never end here, since the scale is 0.
    Advance(0.05f);
    EXPECT_EQ(Manager().currentTutorialIndex, -1);
    EXPECT_FALSE(Active("s0"));
    Advance(0.1f);
    EXPECT_EQ(Manager().currentTutorialIndex, 0);
    EXPECT_TRUE(Active("s0"));
}

TEST_F(TutorialTest, AShowPendingWhenTheManagerIsDestroyedIsDroppedQuietly) {
    Load();
    Manager().StartTutorial(0);
    // Destroyed in the same frame as the request, well before the delay is over. The checks below
    // read only the store and the scene, because the manager can no longer be asked.
    rt->activeScene()->FindByFileId("tm")->Destroy();
    Advance(0.2f);
    EXPECT_EQ(Saved(), std::nullopt);
    EXPECT_FALSE(Active("s0"));
}

TEST_F(TutorialTest, WithNoStepsNothingIsScheduledOrStored) {
    Load(1, nlohmann::json::parse(
                R"({"objects": [{"id": "tm", "behaviours": [{"type": "TutorialManager"}]}]})"));
    // A pending show counts as a running tween, so an unchanged count proves that the request was
    // turned away at once and not later, when its show would have run.
    const size_t before = rt->tweens().ActiveCount();
    Manager().StartTutorial(0);
    EXPECT_EQ(rt->tweens().ActiveCount(), before);
    Advance(0.2f);
    EXPECT_EQ(Saved(), std::nullopt);
    EXPECT_EQ(Manager().currentTutorialIndex, -1);
}

TEST_F(TutorialTest, AShownStepSavesFirstThenRunsItsActionsRevealsAndPopsIn) {
    Load();
    // Stays empty if the action never ran or ran before the save, so the comparison with 0 below
    // catches both. The handler refers to this local, so the event may only be raised while the
    // test body runs.
    std::optional<int> savedWhenActionRan;
    EventManager::Instance()->OnWorkerUnlocked.Subscribe(
        Handler<>::Make(this, 1, [this, &savedWhenActionRan] { savedWhenActionRan = Saved(); }));
    GameObject* pop = rt->activeScene()->FindByFileId("pop");
    Manager().StartTutorial(0);
    // The step is shown after about 0.1 s, which leaves the pop-in only a few hundredths of a
    // second. Its scale must therefore lie strictly between the 0.5 of the scene and the target of
    // 2.
    Advance(0.12f);
    EXPECT_EQ(savedWhenActionRan, 0);
    EXPECT_EQ(actionRuns, 1);
    EXPECT_TRUE(Active("s0"));
    EXPECT_TRUE(pop->activeSelf());
    const float midway = pop->transform().localScale().x;
    EXPECT_GT(midway, 0.5f);
    EXPECT_LT(midway, 2.0f);
    Advance(0.35f);
    EXPECT_FLOAT_EQ(pop->transform().localScale().x, 2.0f);
}

struct RestoreCase {
    const char* name;
    // Empty means that the key is not written before the scene loads, which differs from a saved
    // 0.
    std::optional<int> saved;
    int expectedIndex;
    const char* expectedShown;
};

TEST_F(TutorialTest, SceneStartRevealsEveryShownStepAgainWithoutRunningIt) {
    // Progress 2 reveals steps 0 to 2. Progress 9 with four steps reveals all four, yet the index
    // stays 9 and is not cut down to 3. Any negative value gives -1, the index of a fresh scene.
    const RestoreCase cases[] = {
        {"nothing saved", std::nullopt, -1, "0000"},
        {"progress 2", 2, 2, "1110"},
        {"progress beyond a shortened list reveals the steps that exist", 9, 9, "1111"},
        {"a value the game never writes reads as none", -7, -1, "0000"},
        {"the smallest integer too", INT32_MIN, -1, "0000"},
        {"the largest integer is past every step", INT32_MAX, INT32_MAX, "1111"},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        rt.reset();
        prefs = std::make_shared<MemoryPrefsStore>();
        actionRuns = 0;
        // Must be written before Load, because the progress is read while the scene starts.
        if (c.saved) prefs->SetInt("TutorialProgress1", *c.saved);
        Load();
        EXPECT_EQ(Manager().currentTutorialIndex, c.expectedIndex);
        EXPECT_EQ(Shown(), c.expectedShown);
        // Steps 0 and 1 carry the unlock action, so a restore that ran its steps would be counted
        // here.
        EXPECT_EQ(actionRuns, 0);
        EXPECT_FALSE(Active("pop"));  // animated objects keep their scene state
        EXPECT_FLOAT_EQ(rt->activeScene()->FindByFileId("pop")->transform().localScale().x, 0.5f);
        EXPECT_EQ(Saved(), c.saved);  // the restore writes nothing
        // Asking for the first step afterwards shows it only when none was shown (and the largest
        // saved progress does not overflow the comparison).
        Manager().StartTutorial(0);
        Advance(0.12f);
        EXPECT_EQ(Manager().currentTutorialIndex, c.expectedIndex == -1 ? 0 : c.expectedIndex);
    }
}

TEST_F(TutorialTest, EachRestaurantSceneKeepsItsOwnProgress) {
    Load(1);
    // Each step gets its own wait past the delay, so its predecessor has been shown by the time it
    // is asked for.
    for (int step = 0; step <= 3; ++step) {
        Manager().StartTutorial(step);
        Advance(0.12f);
    }
    EXPECT_EQ(Saved(1), 3);
    // Same runtime and same store, new scene number: the progress 3 of scene 1 must neither be
    // read here nor be overwritten by the step shown next.
    Load(2);
    EXPECT_EQ(Manager().currentTutorialIndex, -1);
    EXPECT_EQ(Shown(), "0000");
    Manager().StartTutorial(0);
    Advance(0.12f);
    EXPECT_EQ(Saved(2), 0);
    EXPECT_EQ(Saved(1), 3);
    Load(1);
    EXPECT_EQ(Manager().currentTutorialIndex, 3);
    EXPECT_EQ(Shown(), "1111");
}

TEST_F(TutorialTest, TheDKeyAsksForTheNextStepEachPress) {
    Load();
    // Each round holds the key for one frame and releases it, so the second round is a new press
    // and not a key still held down. The wait then lets the requested step show before the next
    // one is asked for.
    for (int press = 0; press < 2; ++press) {
        rt->input().FeedKey(Key::D, true);
        rt->Frame(1.0f / 60.0f);
        rt->input().FeedKey(Key::D, false);
        Advance(0.2f);
    }
    // This index is the next step to ask for, so after two presses it stands one ahead of the last
    // shown step.
    EXPECT_EQ(Manager().tutorialIndexx, 2);
    EXPECT_EQ(Manager().currentTutorialIndex, 1);
    EXPECT_EQ(Shown(), "1100");
}

TEST_F(TutorialTest, ThePlayersWindowIgnoresTheDKey) {
    // Has to come before Load, which passes the flag to the new runtime.
    developerMode = false;
    Load();
    rt->input().FeedKey(Key::D, true);
    rt->Frame(1.0f / 60.0f);
    Advance(0.2f);
    EXPECT_EQ(Manager().tutorialIndexx, 0);
    EXPECT_EQ(Shown(), "0000");
}

TEST_F(TutorialTest, AStepAssetAsksTheScenesManager) {
    Load();
    auto* ask = dynamic_cast<TutorialDataAsset*>(rt->activeScene()->FindAsset("askFirst"));
    ASSERT_NE(ask, nullptr);
    // The asset carries TutorialIndex 0, the one step a fresh scene accepts, so the request goes
    // through.
    ask->TutorialCall();
    Advance(0.12f);
    EXPECT_EQ(Manager().currentTutorialIndex, 0);
}

}  // namespace
}  // namespace fizz
