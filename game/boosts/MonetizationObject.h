// The rich visitor's tap target: a tap opens its offer panel.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/IClickable.h"

namespace fizz {

class TypeRegistry;

class MonetizationObject : public Behaviour, public IClickable {
public:
    static void Register(TypeRegistry& registry);

    Ref<GameObject> panel;

    void OnClick() override;
};

}  // namespace fizz
