// The scene-file name and fields of OnChangeAction.
#include "game/progression/OnChangeAction.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void OnChangeAction::Register(TypeRegistry& registry) {
    registry.Asset<OnChangeAction>("OnChangeAction")
        .Field("UpgradeNotification", &OnChangeAction::UpgradeNotification);
}

}  // namespace fizz
