// The cola table: the customer sits down and waits; a worker brings the cola and stays while the
// customer drinks it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/media/ParticleEffect.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

class TypeRegistry;

class CokeTableProcessor final : public ProcessableBaseClass {
public:
    static void Register(TypeRegistry& registry);

    Ref<ParticleEffect> eatParticle;
    Ref<GameObject> trayCola;

    // Waits for a worker even when the table does not need one, as the fries table does.
    void OnCustomerArrives() override;
    void OnWorkerArrives() override;
    void OnProcessEnd() override;
};

}  // namespace fizz
