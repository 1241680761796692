// A station's anchors and poses, set in the scene and read by the customers and workers there.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/simulation/OnArriveAnimations.h"

namespace fizz {

class TypeRegistry;

struct ProcessableData {
    static void Register(TypeRegistry& registry);

    Ref<Transform> customerPosition;  // where a served customer stands or sits
    Ref<Transform> WorkerPosition;    // where a worker stands while working here
    Ref<Transform> LookPosition;      // what both keep facing
    OnArriveAnimations OnCustomerWaitAnimation = OnArriveAnimations::Stand;
    OnArriveAnimations OnCustomerArriveAnimation = OnArriveAnimations::Stand;
    OnArriveAnimations OnWorkerArriveAnimation = OnArriveAnimations::Stand;
};

}  // namespace fizz
