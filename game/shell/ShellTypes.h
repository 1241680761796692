// Registration of the game shell's behaviours (game manager, level data, level spawner) with the
// scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

void RegisterShellTypes(TypeRegistry& registry);

}  // namespace fizz
