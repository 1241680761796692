// The registry of a restaurant scene: the enabled stations, the demand kinds on offer with their
// catalogue rows, and the enabled station upgrade controllers.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/DemandableType.h"
#include "game/simulation/DemandableTypeData.h"
#include "game/simulation/ProcessableStates.h"

namespace fizz {

class ProcessableBaseClass;
class ButtonBaseClass;
class TypeRegistry;

class ManagerHolder : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static ManagerHolder* Instance();

    DemandableType sceneFirstDmndType = DemandableType::nullType;
    // The enabled stations, in the order in which they were enabled; agents scan it front to back.
    std::vector<Ref<ProcessableBaseClass>> processableManagers;
    std::vector<DemandableTypeData> demandables;
    // Rows of `demandables` on offer now, in the order they were added. They point into the
    // catalogue, which is scene data and never resized while the scene runs.
    std::vector<const DemandableTypeData*> currentDemandables;
    std::vector<Ref<ButtonBaseClass>> currentProcessableUpgraders;

    void AddDemand(DemandableType type);
    void RemoveDemand(DemandableType type);
    // A random row on offer whose kind is not nullType, every such row equally likely; null (with
    // a console line) when none is on offer, where drawing again and again would never end.
    const DemandableTypeData* SelectDemand();
    // The first row on offer of that kind, or null.
    const DemandableTypeData* GetDemandData(DemandableType type) const;

    void AddProcessables(ProcessableBaseClass* processable);
    void RemoveProcessable(ProcessableBaseClass* processable);
    void AddProcessableUpgrader(ButtonBaseClass* upgrader);
    void RemoveProcessableUpgrader(ButtonBaseClass* upgrader);
    // The registered controllers' current upgrade prices, each truncated, summed in float.
    float GetCurrentPayments() const;

    // How many registered stations wait for a worker, and for a customer of a kind. Kept up to
    // date as stations register, leave and change state, so an agent with nothing to choose
    // knows it without scanning every station (with many rooms, every agent against every
    // station each frame).
    int StationsWaitingForWorker() const { return waitingForWorker_; }
    int StationsWaitingForCustomer(DemandableType type) const { return waitingForCustomer_[KindSlot(type)]; }

protected:
    void Start() override;

private:
    friend class ProcessableBaseClass;
    void StationStateChanged(const ProcessableBaseClass& station, ProcessableStates from, ProcessableStates to);
    void Count(DemandableType type, ProcessableStates state, int change);
    // One slot per kind and one for a value outside them.
    static constexpr size_t kKindSlots = 5;
    static size_t KindSlot(DemandableType type) {
        const auto v = static_cast<size_t>(type);
        return v < kKindSlots - 1 ? v : kKindSlots - 1;
    }

    int waitingForWorker_ = 0;
    std::array<int, kKindSlots> waitingForCustomer_{};
    bool warnedNoDemand_ = false;
};

}  // namespace fizz
