// Registers every behaviour and data asset type of the game with the scene-file loader.
#include "game/GameTypes.h"

namespace fizz {

void RegisterCoreTypes(TypeRegistry& registry);
void RegisterUpgradeTrackTypes(TypeRegistry& registry);
void RegisterSimulationTypes(TypeRegistry& registry);
void RegisterChangeActionTypes(TypeRegistry& registry);
void RegisterTutorialTypes(TypeRegistry& registry);
void RegisterCustomerTypes(TypeRegistry& registry);
void RegisterWorkerTypes(TypeRegistry& registry);
void RegisterControllerTypes(TypeRegistry& registry);
void RegisterPanelTypes(TypeRegistry& registry);
void RegisterEffectsInputTypes(TypeRegistry& registry);
void RegisterShellTypes(TypeRegistry& registry);

// Base types come before the types that take over their fields (stations before the stand and
// the tables, the controller base before the three controllers).
void RegisterGameTypes(TypeRegistry& registry) {
    RegisterCoreTypes(registry);
    RegisterUpgradeTrackTypes(registry);
    RegisterSimulationTypes(registry);
    RegisterChangeActionTypes(registry);
    RegisterTutorialTypes(registry);
    RegisterCustomerTypes(registry);
    RegisterWorkerTypes(registry);
    RegisterControllerTypes(registry);
    RegisterPanelTypes(registry);
    RegisterEffectsInputTypes(registry);
    RegisterShellTypes(registry);
}

}  // namespace fizz
