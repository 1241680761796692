// Registers every behaviour and data asset type of the game with the scene-file loader.
#include "game/GameTypes.h"

namespace fizz {

void RegisterGameTypes(TypeRegistry& /*registry*/) {}

}  // namespace fizz
