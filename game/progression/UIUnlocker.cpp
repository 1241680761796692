// The opening panel: the closer view while it is shown, the clap and the way back when pressed.
#include "game/progression/UIUnlocker.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/SceneKeys.h"
#include "game/presentation/PlayerCameraController.h"
#include "game/presentation/SoundEffectPlayer.h"

namespace fizz {

void UIUnlocker::OnEnable() {
    if (runtime().prefs().HasKey(SceneKey(panelPrefKey))) return;
    if (GameObject* panel = uiPanel.get()) panel->SetActive(true);
    if (PlayerCameraController* camera = PlayerCameraController::Instance()) camera->FadeOut();
}

void UIUnlocker::Unlock() {
    // The panel's button pressed twice in one frame opens the restaurant once.
    if (State() == kUnlocked) return;
    UnlockerBaseClass::Unlock();
    if (SoundEffectPlayer* sound = SoundEffectPlayer::Instance()) sound->PlayClapSound();
    runtime().prefs().SetInt(SceneKey(panelPrefKey), 1);
    if (PlayerCameraController* camera = PlayerCameraController::Instance()) camera->FadeIn();
}

void UIUnlocker::PlayParticle() {
    if (ParticleEffect* c = confetti.get()) c->Play();
}

void UIUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<UIUnlocker>("UIUnlocker")
        .Inherits<UnlockerBaseClass>()
        .Field("confetti", &UIUnlocker::confetti)
        .Field("uiPanel", &UIUnlocker::uiPanel)
        .Operation("PlayParticle", &UIUnlocker::PlayParticle);
}

}  // namespace fizz
