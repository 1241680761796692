// The settings at start-up, the two switches and the panel's opening.
#include "game/presentation/SettingMenu.h"

#include <string>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/shell/GameManager.h"

namespace fizz {

namespace {
// The scene lays knob and label out for "on"; "off" shows them with their places exchanged.
void ExchangePlaces(const Ref<Image>& knob, const Ref<Label>& label) {
    Image* k = knob.get();
    Label* l = label.get();
    // Both must exist or neither moves, so the pair cannot end up sharing one place. The exchange
    // undoes itself when run again, so callers run it exactly once for each change of state.
    if (!k || !l) return;
    std::swap(k->anchor, l->anchor);
    std::swap(k->position, l->position);
}
const char* OnOffLabel(bool isOn) { return isOn ? "ON" : "OFF"; }
}  // namespace

// Brings both switches to their saved state. The Trigger methods it calls also write the
// preference, so a first launch without a key stores "On" straight away.
void SettingMenu::Awake() {
    PrefsStore& prefs = runtime().prefs();
    if (!prefs.HasKey(soundCaseKey)) {
        soundCase = 1;
        TriggerSound(true);
    } else if (const std::string saved = prefs.GetString(soundCaseKey); saved == kOff) {
        TriggerSound(false);
        soundCase = -1;
        // Only a saved "Off" needs the exchange at start-up, because the scene's layout already
        // matches "on".
        ExchangePlaces(soundImage, tmSound);
    } else if (saved == kOn) {
        soundCase = 1;
        TriggerSound(true);
    }
    // A missing key and a saved "On" share this branch, so vibration starts switched on by
    // default.
    if (!prefs.HasKey(vibrationCaseKey) || prefs.GetString(vibrationCaseKey) == kOn) {
        vibrationCase = 1;
        TriggerVibration(true);
    } else if (prefs.GetString(vibrationCaseKey) == kOff) {
        vibrationCase = -1;
        TriggerVibration(false);
        ExchangePlaces(vibrationImage, tmVibration);
    }
}

// Applies a state to the audio sources, the label and the saved value. The sign in soundCase and
// the knob's place are left to the caller.
void SettingMenu::TriggerSound(bool isOn) {
    for (const Ref<AudioSource>& source : sources)
        if (AudioSource* s = source.get()) s->SetEnabled(isOn);
    if (Label* l = tmSound.get()) l->text = OnOffLabel(isOn);
    runtime().prefs().SetString(soundCaseKey, isOn ? kOn : kOff);
}

// The flag set here is what SoundEffectPlayer::Play reads before each pulse. Without a game
// manager the label and the saved value still change.
void SettingMenu::TriggerVibration(bool isOn) {
    if (GameManager* gm = GameManager::Instance()) gm->ishapticsOn = isOn;
    if (Label* l = tmVibration.get()) l->text = OnOffLabel(isOn);
    runtime().prefs().SetString(vibrationCaseKey, isOn ? kOn : kOff);
}

void SettingMenu::ClickSound() {
    if (SoundEffectPlayer* player = SoundEffectPlayer::Instance()) player->PlayClickSound();
}

void SettingMenu::SoundOnOff() {
    // Negation flips between the two states: 1 becomes -1, which runs TriggerSound(false), and the
    // next press gives 1 again. A 0 stays 0 and reaches neither branch below.
    soundCase = -soundCase;
    ExchangePlaces(soundImage, tmSound);
    // The click is requested before TriggerSound, so it meets the sources as they were before this
    // press.
    ClickSound();
    if (soundCase == 1) TriggerSound(true);
    else if (soundCase == -1) TriggerSound(false);
}

void SettingMenu::VibrationOnOff() {
    ClickSound();  // its haptic follows the setting in force before this switch
    vibrationCase = -vibrationCase;
    ExchangePlaces(vibrationImage, tmVibration);
    if (vibrationCase == 1) TriggerVibration(true);
    else if (vibrationCase == -1) TriggerVibration(false);
}

void SettingMenu::OpenSettingsPanel() {
    ClickSound();
    GameObject* panel = settingsPanel.get();
    if (!panel) return;
    // The scale goes to zero before the panel is activated, otherwise it could show at full size
    // before growing. Each call starts again from zero, even if the panel is already open.
    panel->transform().SetLocalScale(glm::vec3(0.0f));
    panel->SetActive(true);
    runtime().tweens().Scale(panel->transform(), glm::vec3(1.0f), kOpenSeconds);
}

// soundCase and vibrationCase are not registered here, since Awake derives them from the
// preferences.
void SettingMenu::Register(TypeRegistry& registry) {
    registry.Behaviour<SettingMenu>("SettingMenu")
        .Field("sources", &SettingMenu::sources)
        .Field("tmSound", &SettingMenu::tmSound)
        .Field("tmVibration", &SettingMenu::tmVibration)
        .Field("soundImage", &SettingMenu::soundImage)
        .Field("vibrationImage", &SettingMenu::vibrationImage)
        .Field("settingsPanel", &SettingMenu::settingsPanel)
        .Operation("OpenSettingsPanel", &SettingMenu::OpenSettingsPanel)
        .Operation("SoundOnOff", &SettingMenu::SoundOnOff)
        .Operation("VibrationOnOff", &SettingMenu::VibrationOnOff)
        .Operation("TriggerSound", &SettingMenu::TriggerSound)
        .Operation("TriggerVibration", &SettingMenu::TriggerVibration);
}

}  // namespace fizz
