// Registers the engine's own behaviour types (widgets, camera, colliders, navigation, media) and
// the operations every object and behaviour has with the scene-file loader; every runtime starts with them.
#include "engine/core/Behaviour.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterWidgetTypes(TypeRegistry& registry);
void RegisterCameraTypes(TypeRegistry& registry);
void RegisterPhysicsTypes(TypeRegistry& registry);
void RegisterMediaTypes(TypeRegistry& registry);

void RegisterEngineTypes(TypeRegistry& registry) {
    // What every close or open button needs, so such a button needs no code.
    registry.ObjectOperations().Operation("SetActive", &GameObject::SetActive);
    registry.BehaviourOperations().Operation("enabled", &Behaviour::SetEnabled);
    RegisterWidgetTypes(registry);
    RegisterCameraTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
    RegisterMediaTypes(registry);
}

}  // namespace fizz
