// The scene-file name and fields of FriesProcessorButton.
#include "game/progression/FriesProcessorButton.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void FriesProcessorButton::Register(TypeRegistry& registry) {
    registry.Behaviour<FriesProcessorButton>("FriesProcessorButton").Inherits<ButtonBaseClass>();
}

}  // namespace fizz
