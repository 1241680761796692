// The one place the game's behaviour and data asset types are made known to the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

void RegisterGameTypes(TypeRegistry& registry);

}  // namespace fizz
