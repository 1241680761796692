// The settings: what a fresh install, a saved "Off" and a saved value of another kind start with;
// the sound switch on its sources, label, knob and save; the vibration switch on the haptics of
// the click that switches it; the panel's opening.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/services/Services.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/presentation/SettingMenu.h"
#include "game/shell/GameManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Knobs laid out for "on" at x = -60, labels at x = 60.
const json kSettingScene = json::parse(R"({"objects": [
  {"id": "manager", "behaviours": [{"type": "GameManager"}]},
  {"id": "effects", "behaviours": [{"type": "AudioSource"}, {"type": "SoundEffectPlayer"}]},
  {"id": "music", "behaviours": [{"type": "AudioSource"}]},
  {"id": "ambience", "behaviours": [{"type": "AudioSource"}]},
  {"id": "panel", "active": false, "children": [
    {"id": "soundKnob", "behaviours": [{"type": "Image", "fields": {"position": [-60, 0]}}]},
    {"id": "soundLabel", "behaviours": [{"type": "Label", "fields": {"text": "ON", "position": [60, 0]}}]},
    {"id": "vibrationKnob", "behaviours": [{"type": "Image", "fields": {"position": [-60, -100]}}]},
    {"id": "vibrationLabel", "behaviours": [{"type": "Label", "fields": {"text": "ON", "position": [60, -100]}}]}]},
  {"id": "settings", "behaviours": [{"type": "SettingMenu", "fields": {
    "sources": ["@music", "@ambience"], "tmSound": "@soundLabel", "tmVibration": "@vibrationLabel",
    "soundImage": "@soundKnob", "vibrationImage": "@vibrationKnob", "settingsPanel": "@panel"}}]}
]})");

// Plays the part of an installed game: the prefs store outlives the runtime, so a second Launch
// starts from what the first one saved.
class SettingMenuTest : public ::testing::Test {
protected:
    // Replaces the runtime and scene but keeps the prefs. haptics and menu are fetched anew, and
    // pointers from the launch before must not be used.
    void Launch() {
        rt.reset();
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        // The recording services go in before the scene loads and keep the haptic requests, which
        // lets a test count pulses without a device.
        haptics = Services::Install(*rt, Services::CreateRecording(rt->console())).Recorders()->haptics;
        ASSERT_TRUE(test::LoadScene(*rt, kSettingScene, "settings", 1));
        test::RunFrames(*rt, 1);
        menu = test::Find<SettingMenu>(*rt, "settings");
    }
    std::string Text(const char* id) { return test::Find<Label>(*rt, id)->text; }
    // The knob shows the state by its place: -60 is the scene's layout for "on", and 60 is where
    // it lands after changing places with its label.
    float KnobX(const char* id) { return test::Find<Image>(*rt, id)->position.x; }
    bool SourceOn(const char* id) { return test::Find<AudioSource>(*rt, id)->enabled(); }
    bool HapticsOn() { return GameManager::Instance()->ishapticsOn; }

    // Filled before Launch when a test needs saved values; left empty, it stands for a fresh
    // install.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
    RecordingHaptics* haptics = nullptr;
    SettingMenu* menu = nullptr;
};

TEST_F(SettingMenuTest, AFreshInstallStartsWithBothOnAndSavesThem) {
    Launch();
    EXPECT_EQ(menu->soundCase, 1);
    EXPECT_EQ(menu->vibrationCase, 1);
    EXPECT_EQ(Text("soundLabel"), "ON");
    EXPECT_EQ(Text("vibrationLabel"), "ON");
    // The store was empty before the launch, so these values were written by the start itself,
    // without any switch being pressed.
    EXPECT_EQ(prefs->GetString("SoundCase"), "On");
    EXPECT_EQ(prefs->GetString("VibrationCase"), "On");
    EXPECT_TRUE(SourceOn("music"));
    EXPECT_TRUE(HapticsOn());
    EXPECT_EQ(KnobX("soundKnob"), -60.0f);
}

TEST_F(SettingMenuTest, SoundSwitchedOffStaysOffAtTheNextLaunch) {
    Launch();
    menu->SoundOnOff();
    // The same checks run twice: first on the scene where the switch was pressed, then on a newly
    // loaded one that knows only the saved "Off".
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "after the switch" : "at the next launch");
        EXPECT_EQ(menu->soundCase, -1);
        EXPECT_FALSE(SourceOn("music"));
        EXPECT_FALSE(SourceOn("ambience"));
        EXPECT_TRUE(SourceOn("effects"));  // not one of the listed sources
        EXPECT_EQ(Text("soundLabel"), "OFF");
        EXPECT_EQ(prefs->GetString("SoundCase"), "Off");
        // The scene always loads with the knob at -60, so at the second pass the start has to make
        // the exchange itself.
        EXPECT_EQ(KnobX("soundKnob"), 60.0f);  // knob and label have changed places
        EXPECT_EQ(KnobX("vibrationKnob"), -60.0f);
        // Relaunches between the passes only, so the switch after the loop acts on a scene that
        // started with sound off.
        if (launch == 0) Launch();
    }
    menu->SoundOnOff();
    EXPECT_TRUE(SourceOn("music"));
    EXPECT_EQ(Text("soundLabel"), "ON");
    EXPECT_EQ(KnobX("soundKnob"), -60.0f);
}

TEST_F(SettingMenuTest, TheClickOfTheVibrationSwitchFollowsTheSettingBeforeIt) {
    Launch();
    // Each click asks for its pulse before the setting changes. The count therefore goes to 1
    // here, stays at 1 while haptics are off and through the click that turns them on, and reaches
    // 2 with the panel's opening.
    menu->VibrationOnOff();  // switching off: this click still pulses
    EXPECT_FALSE(HapticsOn());
    EXPECT_EQ(prefs->GetString("VibrationCase"), "Off");
    EXPECT_EQ(haptics->requests.size(), 1u);
    menu->SoundOnOff();  // sound effects click on, without a pulse
    EXPECT_EQ(haptics->requests.size(), 1u);
    menu->VibrationOnOff();  // switching on: no pulse for this very click
    EXPECT_TRUE(HapticsOn());
    EXPECT_EQ(haptics->requests.size(), 1u);
    menu->OpenSettingsPanel();
    EXPECT_EQ(haptics->requests.size(), 2u);
}

TEST_F(SettingMenuTest, ASavedValueOtherThanOnOrOffLeavesTheSceneAsItIs) {
    struct Case {
        const char* name;
        PrefsValue saved;
    };
    for (const Case& c : {Case{"lower case", std::string("off")}, Case{"empty", std::string("")},
                          Case{"a number", int32_t{0}}}) {
        SCOPED_TRACE(c.name);
        // A new store for each row, filled before Launch because the menu takes its starting state
        // from it.
        prefs = std::make_shared<MemoryPrefsStore>();
        if (const auto* s = std::get_if<std::string>(&c.saved)) {
            prefs->SetString("SoundCase", *s);
            prefs->SetString("VibrationCase", *s);
        } else {
            // The rows hold either a string or an int32_t; std::get would throw for a value of
            // another kind.
            prefs->SetInt("SoundCase", std::get<int32_t>(c.saved));
            prefs->SetInt("VibrationCase", std::get<int32_t>(c.saved));
        }
        Launch();
        // 0 means neither on (1) nor off (-1), so nothing in the scene is switched at the start.
        EXPECT_EQ(menu->soundCase, 0);
        EXPECT_EQ(menu->vibrationCase, 0);
        EXPECT_TRUE(SourceOn("music"));
        EXPECT_TRUE(HapticsOn());  // the game manager's own default
        // A switch then only exchanges knob and label, and clicks.
        menu->SoundOnOff();
        menu->VibrationOnOff();
        EXPECT_EQ(menu->soundCase, 0);
        EXPECT_TRUE(SourceOn("music"));
        EXPECT_EQ(Text("soundLabel"), "ON");
        // The knob moves although the label still reads "ON": the exchange of places happens at
        // each press, whatever the state is.
        EXPECT_EQ(KnobX("soundKnob"), 60.0f);
        EXPECT_EQ(KnobX("vibrationKnob"), 60.0f);
        EXPECT_TRUE(HapticsOn());
        // Compares the stored value with its kind, so neither the launch nor the two presses may
        // replace it with "On" or "Off".
        EXPECT_EQ(prefs->Values().at("SoundCase"), c.saved);
    }
}

}  // namespace
}  // namespace fizz
