// Registration of the effects, sound and input behaviours with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

void RegisterEffectsInputTypes(TypeRegistry& registry);

}  // namespace fizz
