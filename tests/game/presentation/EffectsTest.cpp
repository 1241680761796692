// Effects and sound around the wallet: what a collection with and without a place shows and
// plays, the four sound effects with their haptics and the switch, and the cash register.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/CashRegisterAnimController.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/shell/GameManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Builds a small scene in a real Runtime with recording services, triggers money and sound calls,
// and checks what came out: clips started, haptic requests, bursts, floating texts, and the
// register's animation state and pose. EffectsScene makes the JSON, the fixture's LoadScene turns
// it into a runtime, and Load then runs one frame and notes the point from which Played counts.
// Tests that need a component or object missing edit the JSON and call LoadScene themselves. The
// accessors reach into the current scene, so a reference taken from them must not be kept across a
// load.
json EffectsScene(bool haptics, json registerFields) {
    // The order of `objects` matters: the patch below finds the GameManager at index 2 and the
    // CashRegisterAnimController at index 6, second behaviour, and two tests erase entries by
    // index as well. An object inserted in the middle would shift them. Neither patched behaviour
    // has a `fields` member here, so the patch's `add` creates it.
    return json::parse(R"({
      "assets": {
        "coin": {"type": "AudioClip", "fields": {"length": 0.4}},
        "click": {"type": "AudioClip", "fields": {"length": 0.1}},
        "blop": {"type": "AudioClip", "fields": {"length": 0.2}},
        "clap": {"type": "AudioClip", "fields": {"length": 1.5}}
      },
      "templates": {
        "burst": {"name": "burst", "behaviours": [{"type": "ParticleEffect", "fields": {"duration": 2}}]},
        "text": {"name": "text", "behaviours": [{"type": "OpacityGroup"}],
                 "children": [{"name": "amount", "behaviours": [{"type": "Label"}]}]}
      },
      "objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "wallet", "behaviours": [{"type": "MoneyHandler"}]},
        {"id": "gm", "behaviours": [{"type": "GameManager"}]},
        {"id": "sfx", "behaviours": [{"type": "AudioSource"}, {"type": "SoundEffectPlayer", "fields": {
          "coinSound": "asset:coin", "clickSound": "asset:click", "blopSound": "asset:blop", "clapSound": "asset:clap"}}]},
        {"id": "texts"},
        {"id": "particles", "behaviours": [{"type": "ParticleManager", "fields": {
          "unlockParticleTemplate": "template:burst", "coinParticle": "template:burst",
          "moneyEffectTemplate": "template:text", "moneyEffectParent": "@texts"}}]},
        {"id": "register", "behaviours": [{"type": "Animator", "fields": {"states": ["Idle", "Cash"]}},
                                          {"type": "CashRegisterAnimController"}]},
        {"id": "table", "transform": {"position": [3, 0, 4]}}
      ]
    })")
        .patch(json::array(
            {{{"op", "add"},
              {"path", "/objects/2/behaviours/0/fields"},
              {"value", {{"ishapticsOn", haptics}}}},
             {{"op", "add"}, {"path", "/objects/6/behaviours/1/fields"}, {"value", registerFields}}}));
}

class EffectsTest : public ::testing::Test {
protected:
    // `registerFields` becomes the fields of the CashRegisterAnimController; the empty default
    // leaves that component on its own defaults.
    void Load(bool haptics = true, json registerFields = json::object()) {
        LoadScene(EffectsScene(haptics, std::move(registerFields)));
        rt->Frame(test::kFrameStep);  // the wallet's start-up raises its own collection
        // Back to Idle, so that finding the register in Cash later proves a trigger from the test
        // and not the start-up collection. The serial is noted last for the same reason: Played
        // skips whatever started before this point.
        Register().Play("Idle");
        startsBefore = Source().startSerial();
    }
    void LoadScene(const json& scene) {
        // The old runtime goes before the new one is built, because tests call this in loops and
        // the game objects are reached through static Instance() calls.
        rt.reset();
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        options.developerMode = developerMode;
        rt = std::make_unique<Runtime>(options);
        // The sink is attached before the services are installed and the scene is loaded, so
        // messages logged during either are captured too.
        rt->console().AddSink(console);
        services = &Services::Install(*rt, Services::CreateRecording(rt->console()));
        ASSERT_TRUE(test::LoadScene(*rt, scene, "effects"));
    }
    GameObject& Object(const char* id) { return *rt->activeScene()->FindByFileId(id); }
    // LoadScene copies this into the runtime's options, so a test has to set it before loading.
    bool developerMode = true;
    AudioSource& Source() { return *Object("sfx").GetComponent<AudioSource>(); }
    Animator& Register() { return *Object("register").GetComponent<Animator>(); }
    SoundEffectPlayer& Sounds() { return *SoundEffectPlayer::Instance(); }
    // Counts from the scene load, not from the end of Load as Played does. The start-up collection
    // has no place and so adds no request, which keeps exact counts valid after Load.
    std::vector<RecordingHaptics::Request>& Haptics() { return services->Recorders()->haptics->requests; }
    // The clips started since the scene was ready, oldest first.
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        // Walks the serials in ascending order and looks each one up among the recent starts, so
        // the result does not depend on how that list is ordered. With startsBefore at 4 and two
        // clicks since, serials 5 and 6 are looked up. A start without a clip, or one no longer in
        // the recent list, is left out without an error.
        for (uint64_t serial = startsBefore + 1; serial <= Source().startSerial(); ++serial)
            for (const AudioSource::Start& s : Source().recentStarts())
                if (s.serial == serial && s.clip) out.push_back(s.clip->name);
        return out;
    }
    // Counts pool entries that are switched on, since the pool may also hold texts waiting for
    // reuse.
    int ActiveTexts() {
        int n = 0;
        for (auto& g : ParticleManager::Instance()->moneyEffectPool) n += g->gameObject().activeSelf();
        return n;
    }
    int PlayingBursts() {
        int n = 0;
        for (auto& b : ParticleManager::Instance()->poolCoinParticle) n += b->isPlaying();
        return n;
    }

    std::shared_ptr<CaptureSink> console;
    std::unique_ptr<Runtime> rt;
    // Points at the services installed by the latest LoadScene; an older value must not be used
    // after a reload.
    Services* services = nullptr;
    // Stays 0 when a test uses LoadScene alone, so Played would then count from the first start.
    uint64_t startsBefore = 0;
};

TEST_F(EffectsTest, ACollectionAtAPlaceShowsAndSoundsWhileOneWithoutOnlyRingsTheRegister) {
    for (bool atPlace : {true, false}) {
        SCOPED_TRACE(atPlace ? "at a place" : "without a place");
        Load();
        // Moved away first, so that the position checked below shows that the collection put it
        // back. The scene gives the controller no fields here, so the expected pose is its default
        // one.
        Object("register").transform().SetLocalPosition(glm::vec3(9.0f));
        if (atPlace)
            MoneyHandler::Instance()->MoneyCollected(&Object("table").transform(), 1500);
        else
            MoneyHandler::Instance()->MoneyCollected(1500);
        EXPECT_EQ(Played(), atPlace ? std::vector<std::string>{"coin"} : std::vector<std::string>{});
        EXPECT_EQ(Haptics().size(), atPlace ? 1u : 0u);
        EXPECT_EQ(PlayingBursts(), atPlace ? 1 : 0);
        EXPECT_EQ(ActiveTexts(), atPlace ? 1 : 0);
        EXPECT_TRUE(Register().IsInState("Cash"));
        EXPECT_EQ(Object("register").transform().localPosition(), glm::vec3(-2.5f, 1.09f, 1.0f));
    }
}

// Two plays in a row must give two starts and, with the switch on, two pulses: the second neither
// replaces the first nor is dropped. With the switch off the clips are the same and the request
// list is empty.
TEST_F(EffectsTest, EachSoundPlaysItsClipAndAsksForItsHapticOnlyWhenTheSwitchIsOn) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*play)(SoundEffectPlayer&);
        const char* clip;
        HapticType haptic;
    };
    const Case cases[] = {
        {"click", [](SoundEffectPlayer& s) { s.PlayClickSound(); }, "click", HapticType::LightImpact},
        {"unlock", [](SoundEffectPlayer& s) { s.PlayUnlockSound(); }, "blop", HapticType::HeavyImpact},
        {"clap", [](SoundEffectPlayer& s) { s.PlayClapSound(); }, "clap", HapticType::Success},
        {"money", [](SoundEffectPlayer& s) { s.PlayMoneySound(nullptr, 0); }, "coin", HapticType::Success},
    };
    for (bool haptics : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (haptics ? ", haptics on" : ", haptics off"));
            Load(haptics);
            c.play(Sounds());
            c.play(Sounds());  // the second one sounds over the first
            EXPECT_EQ(Played(), (std::vector<std::string>{c.clip, c.clip}));
            const RecordingHaptics::Request pulse{c.haptic, SoundEffectPlayer::EffectHapticOptions()};
            const std::vector<RecordingHaptics::Request> expected =
                haptics ? std::vector<RecordingHaptics::Request>{pulse, pulse}
                        : std::vector<RecordingHaptics::Request>{};
            EXPECT_EQ(Haptics(), expected);
        }
    }
    const HapticOptions options = SoundEffectPlayer::EffectHapticOptions();
    EXPECT_FALSE(options.plainVibrationFallback);
    EXPECT_TRUE(options.controllerRumble);
    EXPECT_EQ(options.controllerId, HapticOptions::kAllControllers);
}

// The switch is flipped between two clicks in one scene: two clips but one pulse. A value cached
// at start-up would give two.
TEST_F(EffectsTest, TheSwitchIsReadAtEachSound) {
    Load(true);
    Sounds().PlayClickSound();
    GameManager::Instance()->ishapticsOn = false;
    Sounds().PlayClickSound();
    EXPECT_EQ(Played().size(), 2u);
    EXPECT_EQ(Haptics().size(), 1u);
}

TEST_F(EffectsTest, TheRegisterRestoresItsStartPoseBeforeEachPlay) {
    Load(true, {{"localRotStart", {0, 90, 0}}, {"localStartPos", {1, 2, 3}}});
    Transform& t = Object("register").transform();
    t.SetLocalPosition(glm::vec3(7.0f));
    t.SetLocalEulerAngles(glm::vec3(0.0f, 10.0f, 0.0f));
    // Raised on the event bus directly, so the register is tested without the wallet. Position and
    // rotation were both moved off the configured pose beforehand; the angle is compared with a
    // tolerance because it is read back as an Euler angle.
    EventManager::Instance()->MoneyCollected();
    EXPECT_TRUE(Register().IsInState("Cash"));
    EXPECT_EQ(t.localPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(t.localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(EffectsTest, TheYKeyReplaysTheRegisterAndADisabledRegisterIgnoresMoney) {
    struct Case {
        const char* name;
        Key key;
        bool enabled;
        bool collect;
        bool plays;
        bool developer = true;
    };
    const Case cases[] = {
        {"Y key", Key::Y, true, false, true},
        {"another key", Key::T, true, false, false},
        {"money while disabled", Key::None, false, true, false},
        {"Y key while disabled", Key::Y, false, false, false},
        {"Y key in a player's run", Key::Y, true, false, false, false},
        {"money in a player's run", Key::None, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before Load, which builds the runtime with it. The last two rows show the
        // difference: in a player's run the Y key does nothing, while money still rings the
        // register.
        developerMode = c.developer;
        Load();
        Object("register").GetComponent<CashRegisterAnimController>()->SetEnabled(c.enabled);
        // Fed before the frame, since the key is acted on while the frame runs. Key::None marks
        // the rows that press nothing.
        if (c.key != Key::None) rt->input().FeedKey(c.key, true);
        if (c.collect) MoneyHandler::Instance()->MoneyCollected(10);
        rt->Frame(test::kFrameStep);
        EXPECT_EQ(Register().IsInState("Cash"), c.plays);
    }
}

TEST_F(EffectsTest, WithoutItsAudioSourceOrAnimatorTheEffectsSaySoAndStayQuiet) {
    json scene = EffectsScene(true, json::object());
    // Removes the AudioSource, and the next line the Animator, each the first behaviour of its
    // object. Load cannot be used with this scene because it dereferences both components.
    scene["objects"][3]["behaviours"].erase(0);
    scene["objects"][6]["behaviours"].erase(0);
    LoadScene(scene);
    rt->Frame(test::kFrameStep);
    Sounds().PlayClickSound();
    EventManager::Instance()->MoneyCollected();
    EXPECT_TRUE(console->Contains("SoundEffectPlayer on \"Object\": no AudioSource"));
    EXPECT_TRUE(console->Contains("CashRegisterAnimController on \"Object\": no Animator"));
    EXPECT_EQ(Haptics().size(), 1u);  // the pulse does not depend on the sound
}

TEST_F(EffectsTest, WithoutAGameManagerThereIsNoSwitchToHonourSoNoPulse) {
    json scene = EffectsScene(true, json::object());
    // Removes the GameManager. The later objects move down by one, which is harmless because
    // EffectsScene has already applied its patch.
    scene["objects"].erase(2);
    LoadScene(scene);
    Sounds().PlayClapSound();
    // No frame has run since the load, so the clap is the single start on this source: the sound
    // still plays, and just the pulse is missing.
    EXPECT_EQ(Source().startSerial(), 1u);
    EXPECT_TRUE(Haptics().empty());
}

}  // namespace
}  // namespace fizz
