// The six unlock sequences' registration and the worker sequence's developer key.
#include "game/progression/UnlockSequences.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/DeveloperKeys.h"

namespace fizz {

// Names the six sequence types for the scene loader and gives the worker sequence a keyboard
// trigger. Key A goes out over the bus instead of calling Step() directly, so a sequence moves on
// through its own subscription and its saved count, as it does for an event raised in play.
void WorkerUnlockerHandler::Update() {
    if (!DeveloperKeyDown(runtime(), Key::A)) return;
    // With no bus in the scene the key press does nothing.
    if (EventManager* bus = EventManager::Instance()) bus->UnlockWorker();
}

// This and the registrations below add no fields: the sequences differ in the key, event and step
// they override.
void CokeTableUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<CokeTableUnlocker>("CokeTableUnlocker").Inherits<UnlockHandlersBaseClass>();
}

void CustomerUnlockHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<CustomerUnlockHandler>("CustomerUnlockHandler").Inherits<UnlockHandlersBaseClass>();
}

void FriesTableUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<FriesTableUnlocker>("FriesTableUnlocker").Inherits<UnlockHandlersBaseClass>();
}

void MapButtonUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<MapButtonUnlocker>("MapButtonUnlocker").Inherits<UnlockHandlersBaseClass>();
}

void RoomUnlockerHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<RoomUnlockerHandler>("RoomUnlockerHandler").Inherits<UnlockHandlersBaseClass>();
}

void WorkerUnlockerHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<WorkerUnlockerHandler>("WorkerUnlockerHandler").Inherits<UnlockHandlersBaseClass>();
}

}  // namespace fizz
