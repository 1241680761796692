// The six unlock sequences: their keys, the event each advances on and the step it takes. The
// stands and the map button are plain objects, restored from the count when created; the tables,
// rooms and workers are unlockers, which restore themselves from their own keys.
#pragma once

#include <string>

#include "game/progression/UnlockHandlersBaseClass.h"

namespace fizz {

class TypeRegistry;

class CokeTableUnlocker final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "CokeTableUnlocker"; }

protected:
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnCokeTableUnlocked; }
    void Step() override { UnlockNextUnlocker(); }
};

class CustomerUnlockHandler final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "CustomerStandUnlockCount"; }

protected:
    void Awake() override { Load(); }
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnCustomerStandUnlocked; }
    void Step() override { UnlockNextObj(); }
};

class FriesTableUnlocker final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "FriesTableUnlocker"; }

protected:
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnFriesTableUnlocked; }
    void Step() override { UnlockNextUnlocker(); }
};

class MapButtonUnlocker final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "MapButtonUnlock"; }

protected:
    void Awake() override { Load(); }
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnMapButtonUnlocked; }
    void Step() override { UnlockNextObj(); }
};

// Rooms open on the burger-table event.
class RoomUnlockerHandler final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "RoomUnlockerCount"; }

protected:
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnBurgerTableUnlocked; }
    void Step() override { UnlockNextUnlocker(); }
};

class WorkerUnlockerHandler final : public UnlockHandlersBaseClass {
public:
    static void Register(TypeRegistry& registry);
    std::string PrefKey() const override { return "WorkerUnlockerCount"; }

protected:
    // Developer key A raises the worker event, which steps every enabled worker sequence.
    void Update() override;
    EventManager::Event<>& StepEvent(EventManager& bus) const override { return bus.OnWorkerUnlocked; }
    void Step() override { UnlockNextUnlocker(); }
};

}  // namespace fizz
