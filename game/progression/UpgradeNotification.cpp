// The scene-file name and fields of UpgradeNotification.
#include "game/progression/UpgradeNotification.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void UpgradeNotification::Register(TypeRegistry& registry) {
    registry.Asset<UpgradeNotification>("UpgradeNotification").Inherits<OnChangeAction>();
}

}  // namespace fizz
