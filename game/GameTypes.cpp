// Registers every behaviour and data asset type of the game with the scene-file loader.
#include "game/GameTypes.h"

namespace fizz {

void RegisterCoreTypes(TypeRegistry& registry);
void RegisterUpgradeTrackTypes(TypeRegistry& registry);
void RegisterSimulationTypes(TypeRegistry& registry);
void RegisterChangeActionTypes(TypeRegistry& registry);
void RegisterTutorialTypes(TypeRegistry& registry);
void RegisterEffectsInputTypes(TypeRegistry& registry);
void RegisterShellTypes(TypeRegistry& registry);

void RegisterGameTypes(TypeRegistry& registry) {
    RegisterCoreTypes(registry);
    RegisterUpgradeTrackTypes(registry);
    RegisterSimulationTypes(registry);
    RegisterChangeActionTypes(registry);
    RegisterTutorialTypes(registry);
    RegisterEffectsInputTypes(registry);
    RegisterShellTypes(registry);
}

}  // namespace fizz
