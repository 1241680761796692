// The scene-file name and fields of CokeProcessor.
#include "game/progression/CokeProcessor.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void CokeProcessor::Register(TypeRegistry& registry) {
    registry.Behaviour<CokeProcessor>("CokeProcessor").Inherits<ButtonBaseClass>();
}

}  // namespace fizz
