// The upgrade actions: one bus raise each, on the bus of the scene running them.
#include "game/progression/UpgradeActions.h"

#include "game/core/EventManager.h"

namespace fizz {

// With no bus in the scene nobody could listen, so an action then has no effect.

void UpgradeCleanSpeedAction::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeWorkerCleanSpeed();
}
void UpgradeCustomerSpeed::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeCustomerSpeed();
}
void UpgradeWorkerSpeed::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeWorkerSpeed();
}

void UpgradeProcessorProfit::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeProcessorProfit(type, multiplier);
}

void UpgradeProcessorSpeed::OnActionChanged() {
    if (EventManager* bus = EventManager::Instance()) bus->UpgradeProcessorSpeed(type, multiplier);
}

}  // namespace fizz
