// The scene-file name and fields of BurgerProcessorButton.
#include "game/progression/BurgerProcessorButton.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void BurgerProcessorButton::Register(TypeRegistry& registry) {
    registry.Behaviour<BurgerProcessorButton>("BurgerProcessorButton").Inherits<ButtonBaseClass>();
}

}  // namespace fizz
