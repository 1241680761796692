// The settings panel: the sound and vibration switches, each a knob beside an "ON"/"OFF" label,
// remembered across launches as "On" and "Off".
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/AudioSource.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class TypeRegistry;

class SettingMenu : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* soundCaseKey = "SoundCase";
    static constexpr const char* vibrationCaseKey = "VibrationCase";
    static constexpr const char* kOn = "On";
    static constexpr const char* kOff = "Off";
    static constexpr float kOpenSeconds = 0.1f;

    std::vector<Ref<AudioSource>> sources;
    Ref<Label> tmSound;
    Ref<Label> tmVibration;
    Ref<Image> soundImage;
    Ref<Image> vibrationImage;
    Ref<GameObject> settingsPanel;
    // 1 on, -1 off; 0 while a saved value other than "On" or "Off" leaves the scene's own state,
    // and then a switch only exchanges the knob and the label and clicks.
    int32_t soundCase = 0;
    int32_t vibrationCase = 0;

    void OpenSettingsPanel();
    void SoundOnOff();
    void VibrationOnOff();
    void TriggerSound(bool isOn);
    void TriggerVibration(bool isOn);

protected:
    void Awake() override;

private:
    void ClickSound();
};

}  // namespace fizz
