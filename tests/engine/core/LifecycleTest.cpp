// The order in which the runtime calls every hook: loading, activation, template copies,
// deactivation and destruction, pinned as one whole sequence.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

// Recording behaviours append "label.hook" lines to the vector this pointer names, and the tests
// compare that log with an expected sequence after running frames. A test points it at a local
// vector and sets it back to null before that vector goes out of scope. The first test drives its
// changes from a Director loaded with the scene; later ones mostly build objects in code and make
// changes between frames or from inside an Update. The routine test counts ticks and keeps no log.
std::vector<std::string>* journal = nullptr;

class Recorder : public Behaviour {
public:
    std::string label;

protected:
    // The null test lets hooks run after a test has detached its log, as when a Runtime is
    // destroyed at the end of the test body.
    void Log(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

// Makes its changes from inside Update, so they land in the middle of a frame's visits. It writes
// to the journal without a null test, so a log must be attached during its frames.
class Director : public Behaviour {
public:
    const Template* spawn = nullptr;
    // Filled by the loader from "@c", "@b" and "@d" in the scene, while spawn comes from
    // "template:T".
    Ref<GameObject> toggle, sleeper, victim;

protected:
    void Update() override {
        ++frame_;
        journal->push_back("Dir.Update");
        if (frame_ == 1) {
            runtime().Instantiate(*spawn);
            // C stands before the director in the frame order and has already updated, so its
            // OnDisable follows its Update in frame 1.
            toggle->SetActive(false);
        } else if (frame_ == 2) {
            // C is enabled again, but its place in this frame has passed; its next Update comes in
            // frame 3.
            toggle->SetActive(true);
            // B wakes here for the first time. Its Start waits for frame 3, and its Update with
            // it.
            sleeper->SetActive(true);
            victim->Destroy();
        }
    }

private:
    int frame_ = 0;
};

void RegisterFixtureTypes(TypeRegistry& r) {
    r.Behaviour<Recorder>("Recorder").Field("label", &Recorder::label);
    r.Behaviour<Director>("Director")
        .Field("spawn", &Director::spawn)
        .Field("toggle", &Director::toggle)
        .Field("sleeper", &Director::sleeper)
        .Field("victim", &Director::victim);
}

nlohmann::json Rec(const std::string& label) {
    return {{"type", "Recorder"}, {"fields", {{"label", label}}}};
}

TEST(Lifecycle, EveryHookRunsInItsOrder) {
    std::vector<std::string> log;
    journal = &log;
    RuntimeOptions options;
    options.registerTypes = RegisterFixtureTypes;
    Runtime rt(options);
    // Added before the load, so the log shows where the notice falls between the enabled hooks and
    // the starts.
    rt.AddSceneLoadedListener([&](Scene&) { log.push_back("scene loaded"); });

    nlohmann::json scene = {
        {"templates", {{"T", {{"name", "T"}, {"behaviours", {Rec("T")}}}}}},
        {"objects",
         {{{"id", "a"}, {"behaviours", {Rec("A")}}, {"children", {{{"id", "a1"}, {"behaviours", {Rec("A1")}}}}}},
          {{"id", "b"}, {"active", false}, {"behaviours", {Rec("B")}}},
          {{"id", "c"}, {"behaviours", {Rec("C")}}},
          {{"id", "d"}, {"behaviours", {Rec("D")}}},
          {{"id", "dir"},
           {"behaviours",
            {{{"type", "Director"},
              {"fields", {{"spawn", "template:T"}, {"toggle", "@c"}, {"sleeper", "@b"}, {"victim", "@d"}}}}}}}}}};
    std::vector<LoadError> errors;
    ASSERT_TRUE(rt.LoadSceneFromJson(scene, "lifecycle", &errors));
    // Frames 1 and 2 carry the director's changes; frame 3 makes none and shows the order that
    // results. The marker is written before the frame so that its hooks fall below it.
    for (int f = 1; f <= 3; ++f) {
        log.push_back("-- frame " + std::to_string(f));
        rt.Frame(1.0f / 60.0f);
    }
    // The Runtime is still alive and will run its closing hooks later; detaching here keeps them
    // out of the log.
    journal = nullptr;

    std::vector<std::string> expected = {
        // Load: every created hook, then every enabled hook, in file order; then the notice; then starts.
        "A.Awake", "A1.Awake", "C.Awake", "D.Awake",
        "A.OnEnable", "A1.OnEnable", "C.OnEnable", "D.OnEnable",
        "scene loaded",
        "A.Start", "A1.Start", "C.Start", "D.Start",
        "-- frame 1",
        "A.Update", "A1.Update", "C.Update", "D.Update", "Dir.Update",
        "T.Awake", "T.OnEnable",  // a copy is created and enabled at once
        "C.OnDisable",
        "-- frame 2",
        "T.Start",  // started before its first frame hook
        "A.Update", "A1.Update", "D.Update", "Dir.Update",
        "C.OnEnable",              // reactivated: enabled again, not created or started again
        "B.Awake", "B.OnEnable",   // inactive at load: created when first activated, enabled at once
        "T.Update",                // frame hooks follow the order of first enabling
        "D.OnDisable", "D.OnDestroy",  // destroying waits for the end of the frame
        "-- frame 3",
        "B.Start",
        "A.Update", "A1.Update", "C.Update", "Dir.Update", "T.Update", "B.Update",
    };
    EXPECT_EQ(log, expected);
}

TEST(Lifecycle, ShutdownDisablesThenDestroysAndReferencesReadNull) {
    std::vector<std::string> log;
    journal = &log;
    RuntimeOptions options;
    options.registerTypes = RegisterFixtureTypes;
    // Declared outside the block so that it outlives the Runtime and can be read afterwards.
    Ref<GameObject> kept;
    {
        Runtime rt(options);
        ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", {{{"id", "x"}, {"behaviours", {Rec("X")}}}}}}, "s"));
        kept = rt.activeScene()->FindByFileId("x");
        ASSERT_TRUE(kept);
        // Drops the hooks of the load, leaving just those that the Runtime's destructor causes at
        // the closing brace. The journal stays attached until after that.
        log.clear();
    }
    journal = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"X.OnDisable", "X.OnDestroy"}));
    EXPECT_FALSE(kept);
}

TEST(Lifecycle, DisablingABehaviourKeepsItsRoutinesButDeactivatingEndsThem) {
    RuntimeOptions options;
    Runtime rt(options);
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "s"));
    GameObject& o = rt.activeScene()->CreateObject("o");
    struct Ticker : Behaviour {
        int ticks = 0;
        // Never finishes by itself: it waits for a frame, counts it and waits again, so ticks
        // stops growing only when something ends the routine.
        Routine Tick() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    auto* t = o.AddComponent<Ticker>();
    t->StartRoutine(t->Tick());
    rt.Frame(0.1f);
    // The first frame brought ticks to 1. The behaviour is now disabled, yet the next frame still
    // brings it to 2.
    t->SetEnabled(false);
    rt.Frame(0.1f);
    EXPECT_EQ(t->ticks, 2);
    // Off and on again with no frame between: the object is active when the next frame runs, but
    // the routine has ended and ticks stays at 2.
    o.SetActive(false);
    o.SetActive(true);
    rt.Frame(0.1f);
    EXPECT_EQ(t->ticks, 2);
}

// The frame visits only what is enabled and has a frame hook: objects switched off (a pool's
// idle members) and behaviours without one leave the list, and come back in their old place.
TEST(Lifecycle, TheFrameVisitsOnlyEnabledBehavioursWithAFrameHook) {
    std::vector<std::string> log;
    journal = &log;
    RuntimeOptions options;
    Runtime rt(options);
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "s"));
    struct Quiet : Behaviour {};  // no frame hook
    struct Toggler : Recorder {
        Ref<GameObject> target;
        void Update() override {
            // Logs before it changes anything, which is why T.Update comes ahead of B.OnEnable in
            // the expected list.
            Recorder::Update();
            if (target) target->SetActive(true);  // ahead of it in the order: runs this frame
        }
    };
    Scene& scene = *rt.activeScene();
    // The label is set after AddComponent returns, so a hook run inside that call is logged with
    // an empty label. The log is cleared before the first comparison.
    auto add = [&](const char* label) {
        auto* r = scene.CreateObject(label).AddComponent<Recorder>();
        r->label = label;
        return r;
    };
    auto* toggler = scene.CreateObject("t").AddComponent<Toggler>();
    toggler->label = "T";
    Recorder* a = add("A");
    Recorder* b = add("B");
    for (int i = 0; i < 100; ++i) scene.CreateObject("quiet").AddComponent<Quiet>();
    rt.Frame(0.1f);
    // Of 103 behaviours made, only T, A and B have a frame hook.
    EXPECT_EQ(rt.lifecycle().FrameOrderSize(), 3u);  // the quiet ones were visited once

    a->gameObject().SetActive(false);
    b->gameObject().SetActive(false);
    rt.Frame(0.1f);
    EXPECT_EQ(rt.lifecycle().FrameOrderSize(), 1u);

    log.clear();
    toggler->target = &b->gameObject();
    // A comes back before the frame and B during it, from T's Update. Both still run in this
    // frame, A before B as they were created.
    a->gameObject().SetActive(true);
    rt.Frame(0.1f);
    journal = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"A.OnEnable", "T.Update", "B.OnEnable", "A.Update", "B.Update"}));
    EXPECT_EQ(rt.lifecycle().FrameOrderSize(), 3u);

    // Switched off and on again before the list is compacted: it keeps its entry and runs; one
    // destroyed meanwhile leaves.
    toggler->target = nullptr;
    log.clear();
    journal = &log;
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    b->SetEnabled(false);
    b->SetEnabled(true);
    // Destroyed between frames, T still gets one Update and leaves at the end of that frame; the
    // second frame shows A and B alone.
    toggler->gameObject().Destroy();
    rt.Frame(0.1f);
    rt.Frame(0.1f);
    journal = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"A.OnDisable", "A.OnEnable", "B.OnDisable", "B.OnEnable", "T.Update",
                                             "A.Update", "B.Update", "T.OnDisable", "T.OnDestroy", "A.Update",
                                             "B.Update"}));
    EXPECT_EQ(rt.lifecycle().FrameOrderSize(), 2u);
}

// What a hook changes for behaviours later in the same frame's visits: each change counts at once.
TEST(Lifecycle, AChangeInAFrameHookHoldsForTheVisitsStillAhead) {
    std::vector<std::string> log;
    journal = &log;
    RuntimeOptions options;
    Runtime rt(options);
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "s"));
    struct Changer : Recorder {
        std::function<void()> change;
        void Update() override {
            Recorder::Update();
            // The exchange empties the member first, so a change runs once. It also moves the
            // function into a temporary that lasts through the call, which matters when the change
            // shuts down the runtime and with it this behaviour.
            if (change) std::exchange(change, nullptr)();
        }
    };
    Scene& scene = *rt.activeScene();
    // Created before A and B, so both are still ahead when its Update makes the change.
    auto* changer = scene.CreateObject("c").AddComponent<Changer>();
    changer->label = "C";
    auto add = [&](const char* label) {
        auto* r = scene.CreateObject(label).AddComponent<Recorder>();
        r->label = label;
        return r;
    };
    Recorder* a = add("A");
    Recorder* b = add("B");
    // Gets the starts out of the way, so that no Start appears in the cases below.
    rt.Frame(0.1f);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> visits;  // after C's
    };
    // The cases share one runtime and build on each other: A is disabled by the first, enabled by
    // the second and gone after the fifth. The shutdown has to come last, and its list names only
    // C and B.
    const std::vector<Case> cases = {
        {"disabled", [&] { a->SetEnabled(false); }, {"A.OnDisable", "B.Update"}},
        {"enabled again", [&] { a->SetEnabled(true); }, {"A.OnEnable", "A.Update", "B.Update"}},
        {"disabled and enabled again", [&] { a->SetEnabled(false); a->SetEnabled(true); },
         {"A.OnDisable", "A.OnEnable", "A.Update", "B.Update"}},
        {"deactivated and activated again", [&] { b->gameObject().SetActive(false); b->gameObject().SetActive(true); },
         {"B.OnDisable", "B.OnEnable", "A.Update", "B.Update"}},
        {"destroyed: at the end of the frame", [&] { a->Destroy(); }, {"A.Update", "B.Update", "A.OnDisable", "A.OnDestroy"}},
        {"after a destroy", [] {}, {"B.Update"}},
        {"the runtime shut down", [&] { rt.Shutdown(); }, {"C.OnDisable", "B.OnDisable", "C.OnDestroy", "B.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        changer->change = c.change;
        // In the last case the runtime shuts down inside this call, and B gets its closing hooks
        // but no Update.
        rt.Frame(0.1f);
        std::vector<std::string> expected = {"C.Update"};
        expected.insert(expected.end(), c.visits.begin(), c.visits.end());
        EXPECT_EQ(log, expected);
    }
    journal = nullptr;
}

}  // namespace
}  // namespace fizz
