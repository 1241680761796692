// The game's four sound effects, each played through the object's audio source and paired with
// one kind of haptic pulse when the game manager's haptics switch is on.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/AudioSource.h"
#include "engine/services/Haptics.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class AudioClip;
class Transform;
class TypeRegistry;

class SoundEffectPlayer : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static SoundEffectPlayer* Instance();

    AudioClip* coinSound = nullptr;
    AudioClip* clickSound = nullptr;
    AudioClip* blopSound = nullptr;
    AudioClip* clapSound = nullptr;
    Ref<AudioSource> source;  // the audio source on this object, found when it is created

    void PlayClickSound();   // light impact
    void PlayUnlockSound();  // heavy impact
    void PlayClapSound();    // success
    // Money collected at a place (success); where and how much do not change the sound.
    void PlayMoneySound(Transform* tr, int64_t t);

    // Haptics from sound effects: no plain vibration where there is no haptic engine, and every
    // game controller rumbles too.
    static HapticOptions EffectHapticOptions();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Play(AudioClip* clip, HapticType haptic);

    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
