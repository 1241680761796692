// Registers the sound effects, particle pools, cash registers, tap input and drag movement with
// the scene-file loader. The audio source, the animation controller and the pools are found or
// filled at run time, so scenes do not set them.
#include "game/presentation/EffectsInputTypes.h"

#include "engine/media/AudioClip.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/CashRegisterAnimController.h"
#include "game/presentation/InputHandler.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/presentation/TargetMovementManager.h"

namespace fizz {

void RegisterEffectsInputTypes(TypeRegistry& r) {
    r.Behaviour<SoundEffectPlayer>("SoundEffectPlayer")
        .Field("coinSound", &SoundEffectPlayer::coinSound)
        .Field("clickSound", &SoundEffectPlayer::clickSound)
        .Field("blopSound", &SoundEffectPlayer::blopSound)
        .Field("clapSound", &SoundEffectPlayer::clapSound);
    r.Behaviour<ParticleManager>("ParticleManager")
        .Field("unlockParticleTemplate", &ParticleManager::unlockParticleTemplate)
        .Field("coinParticle", &ParticleManager::coinParticle)
        .Field("moneyEffectParent", &ParticleManager::moneyEffectParent)
        .Field("moneyEffectTemplate", &ParticleManager::moneyEffectTemplate);
    r.Behaviour<CashRegisterAnimController>("CashRegisterAnimController")
        .Field("localRotStart", &CashRegisterAnimController::localRotStart)
        .Field("localStartPos", &CashRegisterAnimController::localStartPos);
    r.Behaviour<InputHandler>("InputHandler");
    r.Behaviour<TargetMovementManager>("TargetMovementManager")
        .Field("clampRatioMin", &TargetMovementManager::clampRatioMin)
        .Field("clampRatioMax", &TargetMovementManager::clampRatioMax);
}

}  // namespace fizz
