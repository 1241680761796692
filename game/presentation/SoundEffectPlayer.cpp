// Sound effects with their haptics, and the coin sound on every collection of money at a place.
#include "game/presentation/SoundEffectPlayer.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/core/EventManager.h"
#include "game/shell/GameManager.h"

namespace fizz {

SoundEffectPlayer* SoundEffectPlayer::Instance() { return SingleInstance<SoundEffectPlayer>(); }

HapticOptions SoundEffectPlayer::EffectHapticOptions() {
    HapticOptions options;
    options.plainVibrationFallback = false;
    options.controllerRumble = true;
    options.controllerId = HapticOptions::kAllControllers;
    return options;
}

void SoundEffectPlayer::Awake() {
    // Looked up once and kept, so an audio source added to the object later is not picked up.
    source = gameObject().GetComponent<AudioSource>();
    if (!source)
        runtime().console().Log(
            fmt::format("SoundEffectPlayer on \"{}\": no AudioSource on the object; sound effects are silent",
                        gameObject().name));
}

// The subscription lasts from here to OnDisable, so a disabled player ignores money events while
// direct calls to the Play methods still work. If there is no bus at this moment, the coin sound
// stays unsubscribed until the next enabling.
void SoundEffectPlayer::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyChangedWPos, this, &SoundEffectPlayer::PlayMoneySound);
}

void SoundEffectPlayer::OnDisable() { subscriptions_.Clear(); }

void SoundEffectPlayer::PlayClickSound() { Play(clickSound, HapticType::LightImpact); }
void SoundEffectPlayer::PlayUnlockSound() { Play(blopSound, HapticType::HeavyImpact); }
void SoundEffectPlayer::PlayClapSound() { Play(clapSound, HapticType::Success); }
// The parameters exist to match the event's signature.
void SoundEffectPlayer::PlayMoneySound(Transform*, int64_t) { Play(coinSound, HapticType::Success); }

// Sound and pulse are independent. The sound is requested before the haptics check returns, so
// switching haptics off never silences an effect, and a missing audio source does not stop the
// pulse.
void SoundEffectPlayer::Play(AudioClip* clip, HapticType haptic) {
    // One-shots overlap: a second click does not cut the first short.
    if (AudioSource* s = source.get()) s->PlayOneShot(clip);
    // Without a game manager there is no haptics switch to honour, so no pulse.
    GameManager* manager = GameManager::Instance();
    // Read on every effect, so a change made by the vibration switch in the settings counts from
    // the next effect on.
    if (!manager || !manager->ishapticsOn) return;
    if (Services* services = Services::Of(runtime()))
        services->Haptics().Haptic(haptic, EffectHapticOptions());
}

// The audio source is not a scene field, because Awake takes it from the object itself.
void SoundEffectPlayer::Register(TypeRegistry& registry) {
    registry.Behaviour<SoundEffectPlayer>("SoundEffectPlayer")
        .Field("coinSound", &SoundEffectPlayer::coinSound)
        .Field("clickSound", &SoundEffectPlayer::clickSound)
        .Field("blopSound", &SoundEffectPlayer::blopSound)
        .Field("clapSound", &SoundEffectPlayer::clapSound);
}

}  // namespace fizz
