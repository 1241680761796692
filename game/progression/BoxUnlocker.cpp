// The box's free unlock on a tap.
#include "game/progression/BoxUnlocker.h"

#include "engine/media/ParticleEffect.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/SoundEffectPlayer.h"

namespace fizz {

void BoxUnlocker::OnClick() {
    // Two taps raycast in one frame both find the box; only the first opens it.
    if (!gameObject().activeInHierarchy() || State() == kUnlocked) return;
    Unlock();
    PlayParticle();
    if (SoundEffectPlayer* sound = SoundEffectPlayer::Instance()) sound->PlayUnlockSound();
}

void BoxUnlocker::PlayParticle() {
    ParticleManager* particles = ParticleManager::Instance();
    ParticleEffect* burst = particles ? particles->GetUnlockParticle() : nullptr;
    if (!burst) return;
    burst->transform().SetPosition(transform().position() + glm::vec3(0.0f, kBurstHeight, 0.0f));
    burst->Play();
}

void BoxUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<BoxUnlocker>("BoxUnlocker").Inherits<UnlockerBaseClass>();
}

}  // namespace fizz
