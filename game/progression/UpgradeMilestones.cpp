// The scene-file names and fields of OnLevelChangeActions and OnStarChangedActions.
#include "game/progression/UpgradeMilestones.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/progression/OnChangeAction.h"

namespace fizz {

// Registers both milestone rows as plain structs, held by value in their owner. Their actions and
// tutorials are raw pointers to assets, which a row refers to but does not own.
void OnLevelChangeActions::Register(TypeRegistry& registry) {
    registry.Struct<OnLevelChangeActions>("OnLevelChangeActions")
        .Field("LevelIndexToAct", &OnLevelChangeActions::LevelIndexToAct)
        .Field("Actions", &OnLevelChangeActions::Actions)
        .Field("Tutorials", &OnLevelChangeActions::Tutorials);
}

// A star row has no tutorial list, so a tutorial can be attached only to a level row.
void OnStarChangedActions::Register(TypeRegistry& registry) {
    registry.Struct<OnStarChangedActions>("OnStarChangedActions")
        .Field("StarIndexToAct", &OnStarChangedActions::StarIndexToAct)
        .Field("Actions", &OnStarChangedActions::Actions);
}

}  // namespace fizz
