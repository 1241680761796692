// Registers the burger, cola and fries upgrade controllers with the fields of their base; the
// track is made at run time, so scenes do not set it.
#include "game/progression/ControllerTypes.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/BurgerProcessorButton.h"
#include "game/progression/CokeProcessor.h"
#include "game/progression/FriesProcessorButton.h"

namespace fizz {

void RegisterControllerTypes(TypeRegistry& r) {
    r.Behaviour<BurgerProcessorButton>("BurgerProcessorButton").Inherits<ButtonBaseClass>();
    r.Behaviour<CokeProcessor>("CokeProcessor").Inherits<ButtonBaseClass>();
    r.Behaviour<FriesProcessorButton>("FriesProcessorButton").Inherits<ButtonBaseClass>();
}

}  // namespace fizz
