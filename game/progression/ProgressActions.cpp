// The unlock and level-end actions: one bus raise each, on the bus of the scene running them.
#include "game/progression/ProgressActions.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"

namespace fizz {

// With no bus in the scene nobody could listen, so an action then has no effect.

void LevelEndAction::OnActionChanged() {
    // The bus is looked up on each run and not kept, because the asset holds no state: the same
    // one can stand in several lists and still reach the bus current at that moment.
    if (EventManager* bus = EventManager::Instance()) bus->EndCurrentLevel();
}
void UnlockCokeTableAction::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->CokeTableUnlocked();
}
void UnlockCustomerStand::OnActionChanged() {
    // The call is looked up on the bus, so it reaches the bus's member and not this class of the
    // same name.
    if (EventManager* bus = EventManager::Instance()) bus->UnlockCustomerStand();
}
void UnlockMapButton::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->MapButtonUnlocked();
}
void UnlockRoomAction::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UnlockBurgerTable();
}
void UnlockTableFries::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UnlockFriesTable();
}
void UnlockWorkerAction::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UnlockWorker();
}

// Inherits<OnChangeAction> links the type to the base's registration, where UpgradeNotification is
// the one field; a field added to this class would need its own Field call here. The string is the
// name known to the registry, so renaming the C++ class alone must not change it.
void LevelEndAction::Register(TypeRegistry& registry) {
    registry.Asset<LevelEndAction>("LevelEndAction").Inherits<OnChangeAction>();
}

void UnlockCokeTableAction::Register(TypeRegistry& registry) {
    registry.Asset<UnlockCokeTableAction>("UnlockCokeTableAction").Inherits<OnChangeAction>();
}

void UnlockCustomerStand::Register(TypeRegistry& registry) {
    registry.Asset<UnlockCustomerStand>("UnlockCustomerStand").Inherits<OnChangeAction>();
}

void UnlockMapButton::Register(TypeRegistry& registry) {
    registry.Asset<UnlockMapButton>("UnlockMapButton").Inherits<OnChangeAction>();
}

// Registered under the class's own name, not the burger table's, so data that wants the
// burger-table unlock has to name UnlockRoomAction.
void UnlockRoomAction::Register(TypeRegistry& registry) {
    registry.Asset<UnlockRoomAction>("UnlockRoomAction").Inherits<OnChangeAction>();
}

void UnlockTableFries::Register(TypeRegistry& registry) {
    registry.Asset<UnlockTableFries>("UnlockTableFries").Inherits<OnChangeAction>();
}

void UnlockWorkerAction::Register(TypeRegistry& registry) {
    registry.Asset<UnlockWorkerAction>("UnlockWorkerAction").Inherits<OnChangeAction>();
}

}  // namespace fizz
