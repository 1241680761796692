// Scenes: the scene list from game.json, loading by number (asynchronous, from a hook, or a bad
// number), what the old scene's objects go through, objects kept across loads.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz {
namespace {

// What the store had made durable, for checking when commits happen.
class CommitLog final : public PrefsStore {
public:
    // Takes a full copy of the values at the moment of the commit, so a value set later stays out
    // of `committed` until the next commit.
    void Commit() override { committed = values_; }
    std::map<std::string, PrefsValue> committed;
};

// Points at the running test's `log`. It is null outside SetUp and TearDown, so each hook checks
// it before writing.
std::vector<std::string>* sceneJournal = nullptr;
// Borrowed, not owned: SetUp's shared pointer is gone once SetUp returns, so this stays valid only
// while the runtime holds the store.
CommitLog* store = nullptr;
std::map<std::string, bool> sawOldSceneDurable;  // label -> at its created hook

// Writes each lifecycle hook to the journal as "label.Hook", for example "A1.Update", so a test
// can compare the order across objects as one list of strings.
class SceneRecorder : public Behaviour {
public:
    std::string label;

protected:
    void Log(const char* hook) {
        if (sceneJournal) sceneJournal->push_back(label + "." + hook);
    }
    void Awake() override {
        Log("Awake");
        // Looks in the committed copy, not the live values: a write by A's OnDestroy that has not
        // been committed yet counts as false here.
        if (store) sawOldSceneDurable[label] = store->committed.count("destroyed.A") != 0;
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override {
        Log("OnDestroy");
        // Sets the value without committing it, so finding it in `committed` later proves that
        // something else made the commit.
        runtime().prefs().SetInt("destroyed." + label, 1);
    }
};

// Asks for another scene from its frame hook, then keeps using itself.
class Switcher : public Behaviour {
public:
    int target = 0;
    int asked = 0;

protected:
    void Update() override {
        // `asked` goes up only when the request is accepted, so a refused one is tried again next
        // frame and an accepted one is never repeated.
        if (asked == 0 && runtime().LoadScene(target)) ++asked;
        // Reads a member after the request on purpose: this would touch a destroyed object if the
        // load swapped scenes inside the hook.
        if (sceneJournal) sceneJournal->push_back("Switcher asked " + std::to_string(asked));
    }
};

void RegisterTypes(TypeRegistry& r) {
    r.Behaviour<SceneRecorder>("Recorder").Field("label", &SceneRecorder::label);
    r.Behaviour<Switcher>("Switcher").Field("target", &Switcher::target);
}

// The label is pasted into the JSON unescaped, so it must not hold quotes or backslashes.
std::string SceneRec(const std::string& label) {
    return R"({"type": "Recorder", "fields": {"label": ")" + label + R"("}})";
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("game.json", R"({"scenes": ["scenes/loading.json", "scenes/one.json", "scenes/two.json",
                                                  "scenes/broken.json"]})");
        content.Write("scenes/loading.json",
                      R"({"objects": [{"id": "L", "behaviours": [)" + SceneRec("L") + "]}]}");
        content.Write("scenes/one.json", R"({"objects": [
            {"id": "A", "behaviours": [)" + SceneRec("A") +
                                             R"(], "children": [{"id": "A1", "behaviours": [)" +
                                             SceneRec("A1") +
                                             R"(]}]},
            {"id": "B", "behaviours": [)" + SceneRec("B") +
                                             R"(]},
            {"id": "K", "keep": true, "behaviours": [)" +
                                             SceneRec("K") + R"(]}]})");
        content.Write("scenes/two.json",
                      R"({"objects": [{"id": "N", "behaviours": [)" + SceneRec("N") + "]}]}");
        // Cut off in the middle of an object so that parsing fails. It is still a listed scene,
        // number 3, and LoadGameConfig succeeds regardless.
        content.Write("scenes/broken.json", R"({"objects": [ {"id": "x" )");
        auto prefs = std::make_shared<CommitLog>();
        store = prefs.get();
        RuntimeOptions options;
        options.contentRoot = content.root();
        options.registerTypes = RegisterTypes;
        options.prefs = prefs;
        rt = std::make_unique<Runtime>(options);
        capture = std::make_shared<CaptureSink>();
        // Attached before the config is read, so messages from that step are captured too.
        rt->console().AddSink(capture);
        ASSERT_TRUE(rt->LoadGameConfig());
        sceneJournal = &log;
        sawOldSceneDurable.clear();
    }
    void TearDown() override {
        // The runtime goes first: a hook that runs while it is torn down still finds a live
        // journal and store.
        rt.reset();
        sceneJournal = nullptr;
        store = nullptr;
    }
    void Frame() { rt->Frame(1.0f / 60.0f); }

    testing::ContentFolder content;
    // Declared before `rt`, so it is destroyed after it, as members go in reverse order.
    std::vector<std::string> log;
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<CaptureSink> capture;
};

TEST_F(SceneTest, TheListComesFromGameJsonWithTheLoadingSceneFirst) {
    EXPECT_EQ(rt->sceneCount(), 4);
    EXPECT_EQ(rt->config().scenes[0], "scenes/loading.json");
    // -1 means that no listed scene has been loaded yet.
    EXPECT_EQ(rt->activeSceneIndex(), -1);
    ASSERT_TRUE(rt->LoadScene(0));
    EXPECT_EQ(rt->activeSceneIndex(), 0);
    ASSERT_TRUE(rt->LoadScene(2));
    EXPECT_EQ(rt->activeSceneIndex(), 2);
}

TEST_F(SceneTest, AnAsynchronousLoadSwapsTheScenesInTheLifecycleOrder) {
    ASSERT_TRUE(rt->LoadScene(1));
    Ref<GameObject> kept = rt->keptScene().FindByFileId("K");
    ASSERT_TRUE(kept);
    rt->AddSceneLoadedListener([&](Scene& s) { log.push_back("loaded " + std::to_string(s.buildIndex())); });
    // Gets the first frame, with its Start hooks, out of the way, so the frames compared below
    // hold only Update entries from the old scene.
    Frame();
    // A scale of zero shows two things: the load still advances while scaled time stands still,
    // and the swap puts the scale back to 1.
    rt->time().SetTimeScale(0.0f);

    const SceneLoadOperation* op = rt->LoadSceneAsync(2);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->progress, 0.0f);
    EXPECT_FALSE(op->isDone);
    log.clear();
    Frame();
    EXPECT_GT(op->progress, 0.0f);
    EXPECT_LT(op->progress, 1.0f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(rt->activeSceneIndex(), 1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"A.Update", "A1.Update", "B.Update", "K.Update"}));  // still running

    log.clear();
    // The swap comes before this frame's Update hooks, so A, A1 and B get no further Update, while
    // N gets its first one in this same frame.
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(rt->activeSceneIndex(), 2);
    const std::vector<std::string> expected = {
        // Every old object is disabled before any is destroyed; the kept one is left alone.
        "A.OnDisable", "A1.OnDisable", "B.OnDisable", "A.OnDestroy", "A1.OnDestroy", "B.OnDestroy",
        // The notification comes after the new objects are created and enabled, before they start.
        "N.Awake", "N.OnEnable", "loaded 2", "N.Start", "K.Update", "N.Update"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(kept);
    EXPECT_EQ(rt->time().timeScale(), 1.0f);
    // The store committed what the old scene wrote, destroyed hooks included, before the new one ran.
    EXPECT_TRUE(sawOldSceneDurable["N"]);
}

TEST_F(SceneTest, ANumberNotInTheListOrABrokenFileKeepsTheCurrentSceneRunning) {
    ASSERT_TRUE(rt->LoadScene(1));
    // A bad number is refused at once with a null operation. A broken file behind a good number
    // gives an operation that fails later, as with scene 3 below.
    EXPECT_EQ(rt->LoadSceneAsync(9), nullptr);
    EXPECT_TRUE(capture->Contains("Scene 9 is not in the scene list (it has 4 scenes, 0 to 3)"));
    EXPECT_EQ(rt->LoadSceneAsync(-1), nullptr);
    // 4 is the first number past the end of a list numbered 0 to 3.
    EXPECT_FALSE(rt->LoadScene(4));

    const SceneLoadOperation* op = rt->LoadSceneAsync(3);
    ASSERT_NE(op, nullptr);
    log.clear();
    Frame();
    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_NE(op->error.find("scenes/broken.json"), std::string::npos) << op->error;
    EXPECT_NE(op->error.find("is not valid JSON"), std::string::npos) << op->error;
    EXPECT_EQ(rt->activeSceneIndex(), 1);
    // One Update for each of the two frames and no OnDisable: the failed load never began to take
    // the old scene down.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.Update"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.OnDisable"), 0);
}

TEST_F(SceneTest, LoadingFromAFrameHookSwapsAtTheStartOfTheNextFrame) {
    // The final argument is the number this scene reports as active, so the index checks can tell
    // it from scene 2, the target.
    ASSERT_TRUE(rt->LoadSceneFromJson(
        {{"objects", {{{"id", "s"}, {"behaviours", {{{"type", "Switcher"}, {"fields", {{"target", 2}}}}}}}}}},
        "switch", nullptr, 1));
    Frame();
    // The asking behaviour finished its frame hook on a live object.
    EXPECT_EQ(log, (std::vector<std::string>{"Switcher asked 1"}));
    EXPECT_EQ(rt->activeSceneIndex(), 1);
    log.clear();
    Frame();
    EXPECT_EQ(rt->activeSceneIndex(), 2);
    // There is no second "Switcher asked" entry, so the old scene was gone before this frame's
    // Update hooks ran.
    EXPECT_EQ(log, (std::vector<std::string>{"N.Awake", "N.OnEnable", "N.Start", "N.Update"}));
}

TEST_F(SceneTest, AnObjectLivesAndDiesWithTheSceneOfItsParent) {
    ASSERT_TRUE(rt->LoadScene(1));
    GameObject* kept = rt->keptScene().FindByFileId("K");
    ASSERT_NE(kept, nullptr);
    // A `Ref` turns false once its object is destroyed, which lets the checks below ask about the
    // rider after a load.
    Ref<GameObject> rider = &rt->activeScene()->CreateObject("rider");
    rider->transform().SetParent(&kept->transform());
    EXPECT_EQ(&rider->scene(), &rt->keptScene());
    ASSERT_TRUE(rt->LoadScene(2));
    ASSERT_TRUE(rider);  // went along with the kept parent

    GameObject* n = rt->activeScene()->FindByFileId("N");
    // Reparenting under N takes the rider out of the kept scene again, so the next load destroys
    // it along with N.
    rider->transform().SetParent(&n->transform());
    EXPECT_EQ(&rider->scene(), rt->activeScene());
    ASSERT_TRUE(rt->LoadScene(0));
    EXPECT_FALSE(rider);  // gone with the scene it moved into
    // The kept parent holds no stale entry for the child that left it and was then destroyed.
    EXPECT_EQ(kept->transform().childCount(), 0);
}

}  // namespace
}  // namespace fizz
