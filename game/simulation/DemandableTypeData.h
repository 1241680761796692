// One row of a scene's catalogue of demand kinds: what a customer with that demand carries and
// shows over its head.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/DemandableType.h"

namespace fizz {

class TypeRegistry;

struct DemandableTypeData {
    static void Register(TypeRegistry& registry);

    DemandableType demandableType = DemandableType::nullType;
    // The object holding the food or drink model; handed to a customer as what it carries.
    Ref<GameObject> demandObject;
    bool isCarriable = false;
    // The sprite name of the demand bubble.
    std::string demandSprite;
};

}  // namespace fizz
