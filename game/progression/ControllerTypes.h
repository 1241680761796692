// Registration of the three station upgrade controllers with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

// Register after the change actions: the controllers take the fields of their base from there.
void RegisterControllerTypes(TypeRegistry& registry);

}  // namespace fizz
