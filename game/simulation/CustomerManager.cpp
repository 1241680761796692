// The customer stand's track, its first call shortly after it starts and its frame.
#include "game/simulation/CustomerManager.h"

#include <fmt/format.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"

namespace fizz {

// Sets up the upgrade track and the customer pool on waking, then calls customers in and advances
// the station's process on every frame. Awake must come before the first call, since GetCustomer
// draws on the pool filled here. Each finished process puts the stand back to waiting for a
// customer, which closes the serving cycle.
void CustomerManager::Awake() {
    if (datas) {
        upgradeProcessable =
            std::make_shared<UpgradeProcessable>(prefKeyName, std::vector<UpgradeSpesification>{}, *datas);
        InitializeData(upgradeProcessable);
    } else {
        runtime().console().Log(
            fmt::format("Customer stand \"{}\" has no datas: its customers wait at it and are never served",
                        gameObject().name));
    }
    PoolCustomers();
}

void CustomerManager::Start() { StartRoutine(FirstCall()); }

// The first customer need not wait for the call timer.
Routine CustomerManager::FirstCall() {
    co_await WaitSeconds(kFirstCallDelay);
    // Leaves callTimer alone, so the timer's own first call still comes about 3 seconds after
    // updates begin, not 3 seconds after this one.
    GetCustomer();
}

void CustomerManager::Update() {
    CallCustomerIn();
    OnProcessUpdate();
}

void CustomerManager::OnProcessEnd() {
    // The base class finishes its own end of process before the state changes.
    ProcessableBaseClass::OnProcessEnd();
    SwitchState(ProcessableStates::WaitingCustomerState);
}

void CustomerManager::Register(TypeRegistry& registry) {
    registry.Behaviour<CustomerManager>("CustomerManager")
        .Inherits<CustomerCaller>()
        .Field("datas", &CustomerManager::datas);
}

}  // namespace fizz
