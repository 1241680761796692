// Registers the engine's own behaviour types (widgets, camera, colliders, navigation, media) with
// the scene-file loader; every runtime starts with them.
#include "engine/navigation/NavigationTypes.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterWidgetTypes(TypeRegistry& registry);
void RegisterCameraTypes(TypeRegistry& registry);
void RegisterPhysicsTypes(TypeRegistry& registry);
void RegisterMediaTypes(TypeRegistry& registry);

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterWidgetTypes(registry);
    RegisterCameraTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
    RegisterMediaTypes(registry);
}

}  // namespace fizz
