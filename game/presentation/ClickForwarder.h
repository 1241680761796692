// A tap on one object answered by another: the collider sits on the part of a control the player
// sees (an upgrade pad, hidden until the tutorial shows it), the control on an object that is
// always active. Hidden, the pad's collider is out of the raycast, so nothing hidden answers a tap.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/IClickable.h"

namespace fizz {

class TypeRegistry;

class ClickForwarder : public Behaviour, public IClickable {
public:
    static void Register(TypeRegistry& registry);

    // The object whose IClickable takes the tap.
    Ref<GameObject> target;

    void OnClick() override;
};

}  // namespace fizz
