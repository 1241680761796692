// The per-frame tap test. Touch and mouse are two separate sources: a platform that reports one
// tap both as a touch and as a simulated mouse press gets it reported twice, by design.
#include "game/presentation/InputHandler.h"

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void InputHandler::Update() {
    const Input& input = runtime().input();
    // Only the first touch counts, and only in the frame it lands: a held finger or a second
    // finger taps nothing.
    if (input.touchCount() > 0) {
        const Touch& touch = input.GetTouch(0);
        if (touch.phase == TouchPhase::Began) CastAndReport(touch.position);
    }
    if (input.GetMouseButtonDown(0)) CastAndReport(input.mousePosition());
}

void InputHandler::CastAndReport(glm::vec2 screenPoint) {
    Camera* camera = Camera::FindMain(runtime());
    if (!camera) return;
    RaycastHit hit;
    if (!Physics::Raycast(runtime(), camera->ScreenPointToRay(screenPoint), hit)) return;
    if (onClickObj.Empty() || !hit.gameObject) return;
    onClickObj.Raise(hit.gameObject);
}

void InputHandler::Register(TypeRegistry& registry) { registry.Behaviour<InputHandler>("InputHandler"); }

}  // namespace fizz
