// Registers the engine's own behaviour types (widgets, camera, colliders, navigation, media) with
// the scene-file loader; every runtime starts with them.
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterWidgetTypes(TypeRegistry& registry);

void RegisterEngineTypes(TypeRegistry& registry) { RegisterWidgetTypes(registry); }

}  // namespace fizz
