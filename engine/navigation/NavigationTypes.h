// Registers the navigation behaviours (surface, floor areas, obstacles, agents) and their fields
// with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

void RegisterNavigationTypes(TypeRegistry& registry);

}  // namespace fizz
