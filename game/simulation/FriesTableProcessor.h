// The fries table: the customer sits down and waits; a worker brings the fries and stays while
// the customer eats them.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/media/ParticleEffect.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

class TypeRegistry;

class FriesTableProcessor final : public ProcessableBaseClass {
public:
    static void Register(TypeRegistry& registry);

    Ref<ParticleEffect> eatPartcle;
    Ref<GameObject> fries;

    // Waits for a worker even when the table does not need one: a customer served without one
    // then sees the progress fill standing at 0 until the worker comes.
    void OnCustomerArrives() override;
    void OnWorkerArrives() override;
    void OnProcessEnd() override;
};

}  // namespace fizz
