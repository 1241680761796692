// Taps on the world: a new touch or a mouse press becomes a ray from the main camera, and the
// object owning the first collider hit is handed to the subscribers.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "game/core/CallbackList.h"

namespace fizz {

class GameObject;
class TypeRegistry;

class InputHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // Told of each tapped world object.
    CallbackList<GameObject*> onClickObj;

protected:
    void Update() override;

private:
    void CastAndReport(glm::vec2 screenPoint);
};

}  // namespace fizz
