// The scene-file name and fields of CustomerModelController.
#include "game/simulation/CustomerModelController.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void CustomerModelController::Register(TypeRegistry& registry) {
    registry.Behaviour<CustomerModelController>("CustomerModelController");
}

}  // namespace fizz
