// The upgrade actions: one bus raise each, on the bus of the scene running them.
#include "game/progression/UpgradeActions.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"

namespace fizz {

// With no bus in the scene nobody could listen, so an action then has no effect.

void UpgradeCleanSpeedAction::OnActionChanged() {
    // The bus is looked up on each run because the action is an asset and keeps no link to a
    // scene.
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeWorkerCleanSpeed();
}
void UpgradeCustomerSpeed::OnActionChanged() {
    // The raise carries no amount, so how much the speed changes is up to the listeners.
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeCustomerSpeed();
}
void UpgradeWorkerSpeed::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeWorkerSpeed();
}

void UpgradeProcessorProfit::OnActionChanged() {
    // Both values go out as the asset holds them: a multiplier of 2 arrives as 2, and an asset
    // that sets neither field sends nullType and 0.
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeProcessorProfit(type, multiplier);
}

void UpgradeProcessorSpeed::OnActionChanged() {
    // Speed has its own raise, so a profit listener is not called for it.
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeProcessorSpeed(type, multiplier);
}

void UpgradeCleanSpeedAction::Register(TypeRegistry& registry) {
    registry.Asset<UpgradeCleanSpeedAction>("UpgradeCleanSpeedAction").Inherits<OnChangeAction>();
}

void UpgradeCustomerSpeed::Register(TypeRegistry& registry) {
    registry.Asset<UpgradeCustomerSpeed>("UpgradeCustomerSpeed").Inherits<OnChangeAction>();
}

void UpgradeFriesSpeed::Register(TypeRegistry& registry) {
    // Registered although its action is empty, so that assets of this type can still be loaded and
    // listed among a milestone's actions.
    registry.Asset<UpgradeFriesSpeed>("UpgradeFriesSpeed").Inherits<OnChangeAction>();
}

void UpgradeProcessorProfit::Register(TypeRegistry& registry) {
    // The multiplier is private and has no setter; this registration is how an asset's value
    // reaches it.
    registry.Asset<UpgradeProcessorProfit>("UpgradeProcessorProfit")
        .Inherits<OnChangeAction>()
        .Field("type", &UpgradeProcessorProfit::type)
        .Field("multiplier", &UpgradeProcessorProfit::multiplier);
}

void UpgradeWorkerSpeed::Register(TypeRegistry& registry) {
    registry.Asset<UpgradeWorkerSpeed>("UpgradeWorkerSpeed").Inherits<OnChangeAction>();
}

void UpgradeProcessorSpeed::Register(TypeRegistry& registry) {
    // Uses the same two field names as the profit action, bound to this class's own members.
    registry.Asset<UpgradeProcessorSpeed>("UpgradeProcessorSpeed")
        .Inherits<OnChangeAction>()
        .Field("type", &UpgradeProcessorSpeed::type)
        .Field("multiplier", &UpgradeProcessorSpeed::multiplier);
}

}  // namespace fizz
