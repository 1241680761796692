// Registers this folder's types with the scene-file loader (filled in as the types are written).
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterChangeActionTypes(TypeRegistry& /*registry*/) {}

}  // namespace fizz
