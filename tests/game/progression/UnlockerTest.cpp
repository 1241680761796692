// The unlockers: a first visit behind the opening panel, the opening, buying ground markers
// through the unlock panel, the free box, and restarts on the saved states, damaged ones included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ParticleEffect.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/PlayerCameraController.h"
#include "game/progression/GroundUnlocker.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// An opening panel that opens the stand and offers marker1 (100), which opens table1 and offers
// marker2 (300, table2); a box (worker) that no one offers, so tests offer it by its key.
json UnlockerScene(int money) {
    // An "@id" may name an object further down the list (handler points at open, marker1 at
    // marker2), so the order of the objects does not limit the references. The marker2 entry
    // leaves out buyableIcon and priceText, so it also covers a marker without them. The wallet
    // has no fields here because they are filled in below.
    json scene = json::parse(R"({
      "assets": {
        "blop": {"type": "AudioClip", "fields": {"length": 0.2}},
        "clap": {"type": "AudioClip", "fields": {"length": 1.5}},
        "click": {"type": "AudioClip", "fields": {"length": 0.1}}
      },
      "templates": {
        "unlock": {"name": "unlock", "behaviours": [{"type": "ParticleEffect", "fields": {"duration": 1.5}}]}
      },
      "objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "wallet", "behaviours": [{"type": "MoneyHandler"}]},
        {"id": "sfx", "behaviours": [{"type": "AudioSource"}, {"type": "SoundEffectPlayer", "fields":
          {"blopSound": "asset:blop", "clapSound": "asset:clap", "clickSound": "asset:click"}}]},
        {"id": "particles", "behaviours": [{"type": "ParticleManager",
          "fields": {"unlockParticleTemplate": "template:unlock"}}]},
        {"id": "ui", "behaviours": [{"type": "InputHandler"}, {"type": "InGameUIHandler", "fields":
          {"uiUnlockerTransform": "@unlockPanel", "priceUnlock": "@priceU", "buttonUnlock": "@buyU"}}],
         "children": [{"id": "unlockPanel", "active": false, "children": [
           {"id": "priceU", "behaviours": [{"type": "Label"}]},
           {"id": "buyU", "behaviours": [{"type": "Button"}]}]}]},
        {"id": "a", "transform": {"position": [-10, 0, 0]}},
        {"id": "b", "transform": {"position": [10, 0, 0]}},
        {"id": "cam", "tag": "MainCamera", "behaviours": [{"type": "Camera"}, {"type": "PlayerCameraController",
          "fields": {"Camera": "@cam/Camera", "Apos": "@a", "Bpos": "@b"}}]},
        {"id": "handler", "behaviours": [{"type": "UnlockerHandler", "fields": {"firstUnlocker": "@open"}}]},
        {"id": "stand", "active": false},
        {"id": "table1", "active": false},
        {"id": "table2", "active": false},
        {"id": "worker", "active": false},
        {"id": "open", "behaviours": [{"type": "UIUnlocker", "fields": {"prefKey": "FixtureOpen",
          "uiPanel": "@openPanel", "toUnlock": ["@stand"], "toUnlockUnlockers": ["@marker1"]}}],
         "children": [{"id": "openPanel", "active": false, "children": [{"id": "openButton", "behaviours": [
           {"type": "Button", "fields": {"onClick": [{"target": "@open/UIUnlocker", "call": "Unlock"}]}}]}]}]},
        {"id": "marker1", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": "FixtureMarker1",
          "price": 100, "buyableIcon": "@icon1", "priceText": "@price1",
          "toUnlock": ["@table1"], "toUnlockUnlockers": ["@marker2"]}}],
         "children": [{"id": "icon1"}, {"id": "price1", "behaviours": [{"type": "Label"}]}]},
        {"id": "marker2", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": "FixtureMarker2",
          "price": 300, "toUnlock": ["@table2"]}}]},
        {"id": "box", "transform": {"position": [2, 0, 3]},
         "behaviours": [{"type": "BoxUnlocker", "fields": {"prefKey": "FixtureBox", "toUnlock": ["@worker"]}}]}
      ]
    })");
    // Finds the wallet by position: it must stay the second object, with MoneyHandler as its first
    // behaviour, or the amount lands on something else. The assignment replaces the whole "fields"
    // object, so anything added to the wallet in the text above would be lost.
    scene["objects"][1]["behaviours"][0]["fields"] = {{"firstTimeMoneyAmount", money}};
    return scene;
}

// Runs the scene in a Runtime that can be thrown away while the saved values live on in prefs,
// which is how a restart is played. Tests act through Open() and Tap() plus the Buy() button, then
// compare Picture(), Money() and Played(). Start() must come first, since the other helpers reach
// into the running scene. References taken from a run die with the next Start().
class UnlockerTest : public ::testing::Test {
protected:
    // A run of the scene on the saved values so far (a restart when called again).
    void Start(int money = 500) {
        // The old run is gone before the next one is built, so two runs never exist side by side
        // on the same store.
        rt.reset();
        // A new sink for each run, so a line printed by an earlier run cannot satisfy a check on
        // this one.
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        options.prefs = prefs;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        rt->input().SetStartScreenSize({1080, 1920});
        ASSERT_TRUE(test::LoadScene(*rt, UnlockerScene(money), "unlockers", 1));
        rt->Frame(test::kFrameStep);
        // Taken after loading and the first frame, so Played() lists only what starts from here
        // on.
        startsBefore = Source().startSerial();
    }
    // The id has to be one from the scene, because the result is dereferenced without a check.
    GameObject& Obj(const std::string& id) { return *rt->activeScene()->FindByFileId(id); }
    bool Shown(const std::string& id) { return Obj(id).activeSelf(); }
    // The default -99 lies outside the states used here (-1 not offered, 0 offered, 1 unlocked),
    // so a key that was never written cannot pass for a locked unlocker.
    int Saved(const std::string& key) { return prefs->GetInt(key, -99); }
    int64_t Money() { return MoneyHandler::Instance()->Money(); }
    AudioSource& Source() { return *Obj("sfx").GetComponent<AudioSource>(); }
    Button& Buy() { return *Obj("buyU").GetComponent<Button>(); }
    // Hands the object straight to the UI handler instead of going through touch input, so a test
    // can also tap an object that is already hidden.
    void Tap(const std::string& id) { InGameUIHandler::Instance()->OnClickedObject(&Obj(id)); }
    // "id state shown|hidden" for each unlocker, then the opened objects.
    std::string Picture() {
        // The expected strings must match to the last character: every unlocker ends in ", " and
        // every opened object in a space. On a first visit nothing is opened, so the text ends
        // right after "box -1 hidden, ".
        std::string s;
        for (const char* id : {"open", "marker1", "marker2", "box"}) {
            // The key is read from the component itself, so Picture() follows the scene if a
            // prefKey is changed there.
            const std::string key = Obj(id).GetComponent<UnlockerBaseClass>()->prefKey;
            s += std::string(id) + " " + std::to_string(Saved(key)) + (Shown(id) ? " shown" : " hidden") + ", ";
        }
        for (const char* id : {"stand", "table1", "table2", "worker"})
            if (Shown(id)) s += std::string(id) + " ";
        return s;
    }
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        // Walks the serials upwards and searches the recent starts for each one, so the names come
        // out in the order they were started, however the source stores them. With no new start
        // the loop does not run and the list is empty.
        for (uint64_t serial = startsBefore + 1; serial <= Source().startSerial(); ++serial)
            for (const AudioSource::Start& st : Source().recentStarts())
                if (st.serial == serial && st.clip) out.push_back(st.clip->name);
        return out;
    }
    void Open() {
        // Goes through the button's onClick entry in the scene, so the wiring to UIUnlocker's
        // Unlock is tested along with the unlocking itself.
        ASSERT_TRUE(Obj("openButton").GetComponent<Button>()->Press());
        test::RunFrames(*rt, 1);
    }

    // Declared before rt, so the runtime is destroyed first at the end of a test. Each test gets
    // its own fixture object and so begins with an empty store; values set before Start() act as
    // an existing save.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console;
    std::unique_ptr<Runtime> rt;
    uint64_t startsBefore = 0;
};

TEST_F(UnlockerTest, AFirstVisitShowsOnlyTheOpeningPanelWithACloserCamera) {
    Start();
    // The handler offers its firstUnlocker by itself, so open is already at 0, while the box stays
    // at -1 because no unlocker lists it.
    EXPECT_EQ(Picture(), "open 0 shown, marker1 -1 hidden, marker2 -1 hidden, box -1 hidden, ");
    EXPECT_TRUE(Shown("openPanel"));
    // The key appears only with the opening, where the next test expects it to be 1.
    EXPECT_FALSE(prefs->HasKey("OpenHotelKeyP1"));
    PlayerCameraController& camera = *PlayerCameraController::Instance();
    EXPECT_NEAR(Camera::main()->orthographicSize, camera.camorthsize - 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(camera.ElevationAngle, 40.0f);
}

TEST_F(UnlockerTest, TheOpeningButtonOpensTheRestaurantOnceAndTheCameraComesBack) {
    Start();
    Open();
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 0 shown, marker2 -1 hidden, box -1 hidden, stand ");
    EXPECT_EQ(Saved("OpenHotelKeyP1"), 1);
    EXPECT_EQ(Played(), std::vector<std::string>{"clap"});
    // Pressed again in the same frame (through its operation: the button hid with the panel),
    // the opening must not offer marker1 a second time, which would hide it.
    Obj("open").GetComponent<UnlockerBaseClass>()->Unlock();
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 0 shown, marker2 -1 hidden, box -1 hidden, stand ");
    EXPECT_EQ(Played(), std::vector<std::string>{"clap"});
    // The camera moves back over time, so its size and angle are compared only after 130 more
    // frames.
    test::RunFrames(*rt, 130);
    PlayerCameraController& camera = *PlayerCameraController::Instance();
    EXPECT_NEAR(Camera::main()->orthographicSize, camera.camorthsize, 1e-4f);
    EXPECT_NEAR(camera.ElevationAngle, 50.0f, 1e-4f);
}

TEST_F(UnlockerTest, TwoPressesOfTheUnlockPanelInOneFrameBuyOnce) {
    Start(500);
    Open();
    // The label has no text in the scene; the marker fills it from its price.
    EXPECT_EQ(Obj("price1").GetComponent<Label>()->text, "100");
    Tap("marker1");
    ASSERT_TRUE(Shown("unlockPanel"));
    // Both presses happen with no frame in between. The first one has to close the sale at once,
    // or the second would charge again and leave 300 instead of 400.
    EXPECT_TRUE(Buy().Press());
    EXPECT_FALSE(Buy().Press());
    EXPECT_EQ(Money(), 400);
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 1 hidden, marker2 0 shown, box -1 hidden, stand table1 ");
    // A second tap raycast at the marker in the frame it was bought sells nothing either.
    Tap("marker1");
    EXPECT_FALSE(Buy().Press());
    EXPECT_EQ(Money(), 400);
}

TEST_F(UnlockerTest, AMarkerThePlayerCannotAffordIsNotSold) {
    Start(99);
    Open();
    EXPECT_FALSE(Obj("icon1").activeSelf());
    Tap("marker1");
    // With 99 against a price of 100 the press itself is refused, so neither the money nor the
    // saved state 0 may change.
    EXPECT_FALSE(Buy().Press());
    EXPECT_EQ(Money(), 99);
    EXPECT_EQ(Saved("FixtureMarker1"), 0);
}

TEST_F(UnlockerTest, TheAffordabilityIconFollowsEveryMoneyChangeEqualIsAffordable) {
    Start(99);
    Open();
    MoneyHandler& wallet = *MoneyHandler::Instance();
    struct Step {
        // Each step sets exactly one of the two amounts; a zero means that call is not made, so
        // every icon check follows a single money change.
        int64_t collect, spend;
        bool icon;
    };
    // Against the price of 100 the balance runs 99 + 1 = 100 (icon on), 100 - 1 = 99 (off), 99 + 5
    // = 104 (on), 104 - 6 = 98 (off). The first step is the exact-price case.
    for (const Step& s : {Step{1, 0, true}, Step{0, 1, false}, Step{5, 0, true}, Step{0, 6, false}}) {
        if (s.collect) wallet.MoneyCollected(s.collect);
        if (s.spend) wallet.MoneySpend(s.spend);
        EXPECT_EQ(Obj("icon1").activeSelf(), s.icon) << "at " << wallet.Money();
    }
}

TEST_F(UnlockerTest, ARestartRestoresEveryStateWithoutSoundEffectOrMoney) {
    Start(500);
    Open();
    Tap("marker1");
    Buy().Press();
    // Asks for 500 again, yet the balance below must be 400: the starting amount counts only while
    // no money has been saved.
    Start();
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 1 hidden, marker2 0 shown, box -1 hidden, stand table1 ");
    EXPECT_FALSE(Shown("openPanel"));
    EXPECT_EQ(Money(), 400);
    EXPECT_TRUE(Played().empty());
    for (auto& burst : ParticleManager::Instance()->poolUnlockParticle) EXPECT_FALSE(burst->isPlaying());
}

TEST_F(UnlockerTest, UnlockingOneWhoseNextIsAlreadyUnlockedLeavesThatOneHidden) {
    // Builds a save in which marker2 was bought although marker1 is only on offer. table2 is
    // therefore open from the start and table1 is not.
    prefs->SetInt("OpenHotelKeyP1", 1);
    prefs->SetInt("FixtureOpen", 1);
    prefs->SetInt("FixtureMarker1", 0);
    prefs->SetInt("FixtureMarker2", 1);
    Start(500);
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 0 shown, marker2 1 hidden, box -1 hidden, stand table2 ");
    Tap("marker1");
    // Buying marker1 offers its next unlocker, marker2. That one is already at 1 and must neither
    // fall back to 0 nor show up again for a second sale.
    Buy().Press();
    EXPECT_EQ(Picture(), "open 1 hidden, marker1 1 hidden, marker2 1 hidden, box -1 hidden, stand table1 table2 ");
    UnlockerHandler::Instance()->GetUnlocker(&Obj("table1"));  // no unlocker there: nothing happens
    EXPECT_TRUE(Shown("table1"));
}

TEST_F(UnlockerTest, ABoxOpensForFreeOnOneTapWithItsBurstAboveIt) {
    // Saves the offered state before the run starts, as nothing in the scene would ever offer the
    // box.
    prefs->SetInt("FixtureBox", 0);
    Start(0);
    ASSERT_TRUE(Shown("box"));
    Tap("box");
    Tap("box");  // the second tap of the same frame
    EXPECT_EQ(Saved("FixtureBox"), 1);
    EXPECT_TRUE(Shown("worker"));
    EXPECT_FALSE(Shown("box"));
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Played(), std::vector<std::string>{"blop"});
    int playing = 0;
    for (auto& burst : ParticleManager::Instance()->poolUnlockParticle) {
        if (!burst->isPlaying()) continue;
        ++playing;
        // The box stands at (2, 0, 3), so the burst belongs one unit higher, at (2, 1, 3).
        EXPECT_EQ(burst->transform().position(), glm::vec3(2, 1, 3));
    }
    // Exactly one burst, as with the single "blop": the second tap must not start another.
    EXPECT_EQ(playing, 1);
}

// A saved state other than -1, 0 and 1 neither crashes nor opens anything: the unlocker is offered.
TEST_F(UnlockerTest, ADamagedSavedStateIsOfferedAgainWithAConsoleLine) {
    // Values next to the valid range on both sides, one further off, and the largest 32-bit
    // integer.
    for (int damaged : {2, 7, -2, 2147483647}) {
        SCOPED_TRACE(damaged);
        // A new store for every value, because the run before has already saved its own states.
        prefs = std::make_shared<MemoryPrefsStore>();
        prefs->SetInt("OpenHotelKeyP1", 1);
        prefs->SetInt("FixtureOpen", 1);
        prefs->SetInt("FixtureMarker1", damaged);
        Start(500);
        EXPECT_EQ(Picture(), "open 1 hidden, marker1 0 shown, marker2 -1 hidden, box -1 hidden, stand ");
        // The line must name both the key and the bad value, for example "FixtureMarker1": the
        // saved state 7.
        EXPECT_TRUE(console->Contains("\"FixtureMarker1\": the saved state " + std::to_string(damaged)));
    }
}

// A destroyed unlocker leaves the list of the handler it registered with, also while that
// handler's object is inactive (a lookup by type would not find it then, and the object's entry
// would stay behind for a later object at the same address to collide with).
TEST_F(UnlockerTest, ADestroyedUnlockerLeavesItsHandlerActiveOrNot) {
    for (bool handlerActive : {true, false}) {
        SCOPED_TRACE(handlerActive);
        prefs = std::make_shared<MemoryPrefsStore>();
        Start();
        UnlockerHandler& handler = *Obj("handler").GetComponent<UnlockerHandler>();
        // Kept only as a key for the lookups. After Destroy() and the frame the object may be
        // gone, so the pointer must not be dereferenced any more.
        const GameObject* marker2 = &Obj("marker2");
        ASSERT_EQ(handler.unlockerKeys.count(marker2), 1u);
        Obj("handler").SetActive(handlerActive);
        Obj("marker2").Destroy();
        // The removal is checked after a frame has passed, not directly after Destroy().
        test::RunFrames(*rt, 1);
        EXPECT_EQ(handler.unlockerKeys.count(marker2), 0u);
        // The scene has four unlockers (open, marker1, marker2, box), so three remain.
        EXPECT_EQ(handler.unlockers.size(), 3u);
    }
}

}  // namespace
}  // namespace fizz
