// Registers the change actions with the scene-file loader as data assets, so lists in scenes
// name them ("asset:name") and several lists share one asset; and the station upgrade
// controllers' base with the milestone rows that hold those lists.
#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/OnChangeAction.h"
#include "game/progression/ProgressActions.h"
#include "game/progression/UpgradeActions.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeNotification.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

namespace {

// Lets scene files name the change actions, and describes the milestone rows and the controller
// base that hold lists of them. The helper registers one action as an asset that inherits the
// fields of the base action, so each of them accepts a notice text, and returns the builder so
// that an action with settings of its own can add them. The base action is registered ahead of the
// actions, and both row types ahead of the controller base whose lists they fill.
template <class T>
TypeBuilder<T> Action(TypeRegistry& r, const std::string& name) {
    TypeBuilder<T> builder = r.Asset<T>(name);
    // The template keyword is required because the builder's type depends on T; without it the
    // compiler would read the angle bracket as a less-than sign.
    builder.template Inherits<OnChangeAction>();
    return builder;
}

}  // namespace

void RegisterChangeActionTypes(TypeRegistry& r) {
    r.Asset<OnChangeAction>("OnChangeAction")
        .Field("UpgradeNotification", &OnChangeAction::UpgradeNotification);
    // This action has nothing to set beyond the inherited notice text, so the returned builder is
    // not used further.
    Action<LevelEndAction>(r, "LevelEndAction");
    Action<UnlockCokeTableAction>(r, "UnlockCokeTableAction");
    Action<UnlockCustomerStand>(r, "UnlockCustomerStand");
    Action<UnlockMapButton>(r, "UnlockMapButton");
    Action<UnlockRoomAction>(r, "UnlockRoomAction");
    Action<UnlockTableFries>(r, "UnlockTableFries");
    Action<UnlockWorkerAction>(r, "UnlockWorkerAction");
    Action<UpgradeCleanSpeedAction>(r, "UpgradeCleanSpeedAction");
    Action<UpgradeCustomerSpeed>(r, "UpgradeCustomerSpeed");
    Action<UpgradeFriesSpeed>(r, "UpgradeFriesSpeed");
    Action<UpgradeNotification>(r, "UpgradeNotification");
    // The type and multiplier are chained onto the returned builder and so add to the inherited
    // notice text.
    Action<UpgradeProcessorProfit>(r, "UpgradeProcessorProfit")
        .Field("type", &UpgradeProcessorProfit::type)
        .Field("multiplier", &UpgradeProcessorProfit::multiplier);
    Action<UpgradeWorkerSpeed>(r, "UpgradeWorkerSpeed");
    Action<UpgradeProcessorSpeed>(r, "UpgradeProcessorSpeed")
        .Field("type", &UpgradeProcessorSpeed::type)
        .Field("multiplier", &UpgradeProcessorSpeed::multiplier);

    // The controller runs a row when its level equals the track's level, first the actions and
    // then the tutorial requests.
    r.Struct<OnLevelChangeActions>("OnLevelChangeActions")
        .Field("LevelIndexToAct", &OnLevelChangeActions::LevelIndexToAct)
        .Field("Actions", &OnLevelChangeActions::Actions)
        .Field("Tutorials", &OnLevelChangeActions::Tutorials);
    // Star rows are matched by equality with the star count and carry actions only, no tutorials.
    r.Struct<OnStarChangedActions>("OnStarChangedActions")
        .Field("StarIndexToAct", &OnStarChangedActions::StarIndexToAct)
        .Field("Actions", &OnStarChangedActions::Actions);
    // Abstract: the concrete controllers register with Inherits<ButtonBaseClass>() to take these.
    r.Behaviour<ButtonBaseClass>("ButtonBaseClass")
        .Field("typeOfDemand", &ButtonBaseClass::typeOfDemand)
        .Field("arrowUpIcon", &ButtonBaseClass::arrowUpIcon)
        .Field("upgData", &ButtonBaseClass::upgData)
        .Field("spesification", &ButtonBaseClass::spesification)
        .Field("processables", &ButtonBaseClass::processables)
        .Field("levelChangeActions", &ButtonBaseClass::levelChangeActions)
        .Field("starChangeActions", &ButtonBaseClass::starChangeActions);
}

}  // namespace fizz
