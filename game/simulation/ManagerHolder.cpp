// The registry of stations, demand kinds on offer and upgrade controllers.
#include "game/simulation/ManagerHolder.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

namespace {

// Keeps the lists that agents and stands consult, along with running counts of stations that wait
// for a worker or a customer. Stations enter and leave through AddProcessables and
// RemoveProcessable and report changes through StationStateChanged; all three adjust the counts
// through Count, which must see every change for the totals to hold. Demand kinds are rows of the
// catalogue, put on offer by AddDemand and drawn by SelectDemand.
template <class T>
void EraseFirst(std::vector<Ref<T>>& list, const T* item) {
    auto it = std::find_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

ManagerHolder* ManagerHolder::Instance() { return SingleInstance<ManagerHolder>(); }

void ManagerHolder::Start() { AddDemand(sceneFirstDmndType); }

void ManagerHolder::AddDemand(DemandableType type) {
    for (const DemandableTypeData& row : demandables) {
        if (row.demandableType != type) continue;
        // Compares row addresses, so adding a kind twice offers it once, while two catalogue rows
        // of the same kind both go on offer. A kind without a row adds nothing.
        if (std::find(currentDemandables.begin(), currentDemandables.end(), &row) == currentDemandables.end())
            currentDemandables.push_back(&row);
    }
}

void ManagerHolder::RemoveDemand(DemandableType type) {
    currentDemandables.erase(
        std::remove_if(currentDemandables.begin(), currentDemandables.end(),
                       [type](const DemandableTypeData* row) { return row->demandableType == type; }),
        currentDemandables.end());
}

const DemandableTypeData* ManagerHolder::SelectDemand() {
    // Guarantees that the drawing loop below can end: at least one row on offer must be
    // acceptable.
    bool anyReal = std::any_of(
        currentDemandables.begin(), currentDemandables.end(),
        [](const DemandableTypeData* row) { return row->demandableType != DemandableType::nullType; });
    if (!anyReal) {
        if (!warnedNoDemand_) {
            runtime().console().Log("ManagerHolder: no demand kind is on offer, so no demand can be drawn");
            warnedNoDemand_ = true;
        }
        return nullptr;
    }
    const int count = static_cast<int>(currentDemandables.size());
    for (;;) {
        const DemandableTypeData* row =
            currentDemandables[static_cast<size_t>(runtime().random().Range(0, count))];
        // Redrawing keeps the odds even. With a nullType row and two real ones, index 0 is thrown
        // back and each real row comes up half the time.
        if (row->demandableType != DemandableType::nullType) return row;
    }
}

const DemandableTypeData* ManagerHolder::GetDemandData(DemandableType type) const {
    for (const DemandableTypeData* row : currentDemandables) {
        if (row->demandableType == type) return row;
    }
    return nullptr;
}

void ManagerHolder::AddProcessables(ProcessableBaseClass* processable) {
    processableManagers.emplace_back(processable);
    // A station is counted by one registry at a time, once, whatever its state on arrival.
    if (!processable || processable->countedBy_.get()) return;
    processable->countedBy_ = this;
    // The kind is remembered as counted, so a later change of demandableType cannot make the
    // removal subtract from another kind's slot.
    processable->countedType_ = processable->demandableType;
    Count(processable->countedType_, processable->currentState, +1);
}

void ManagerHolder::RemoveProcessable(ProcessableBaseClass* processable) {
    EraseFirst(processableManagers, processable);
    // A station counted by another registry leaves the list here but keeps its count there.
    if (!processable || processable->countedBy_.get() != this) return;
    Count(processable->countedType_, processable->currentState, -1);
    processable->countedBy_ = nullptr;
}

void ManagerHolder::StationStateChanged(const ProcessableBaseClass& station, ProcessableStates from,
                                        ProcessableStates to) {
    if (from == to) return;
    // A station going from waiting for a customer to waiting for a worker lowers its kind's slot
    // by one and raises waitingForWorker_ by one.
    Count(station.countedType_, from, -1);
    Count(station.countedType_, to, +1);
}

void ManagerHolder::Count(DemandableType type, ProcessableStates state, int change) {
    if (state == ProcessableStates::WaitingWorkerState) waitingForWorker_ += change;
    // Other states touch neither total. Kinds 0 to 3 have their own slots; a value such as 7
    // shares slot 4.
    if (state == ProcessableStates::WaitingCustomerState) waitingForCustomer_[KindSlot(type)] += change;
}

void ManagerHolder::AddProcessableUpgrader(ButtonBaseClass* upgrader) {
    currentProcessableUpgraders.emplace_back(upgrader);
}

void ManagerHolder::RemoveProcessableUpgrader(ButtonBaseClass* upgrader) {
    EraseFirst(currentProcessableUpgraders, upgrader);
}

float ManagerHolder::GetCurrentPayments() const {
    float sum = 0.0f;
    for (const Ref<ButtonBaseClass>& upgrader : currentProcessableUpgraders) {
        // References that no longer resolve add nothing to the sum.
        if (const ButtonBaseClass* b = upgrader.get()) sum += static_cast<float>(b->GetPrice());
    }
    return sum;
}

void ManagerHolder::Register(TypeRegistry& registry) {
    registry.Behaviour<ManagerHolder>("ManagerHolder")
        .Field("sceneFirstDmndType", &ManagerHolder::sceneFirstDmndType)
        .Field("demandables", &ManagerHolder::demandables);
}

}  // namespace fizz
