// A worker's walking speed: loaded from the restaurant's saved value, raised by the speed upgrade
// event and applied to the worker's agent at once.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/core/ReadOnly.h"
#include "game/core/Subscriptions.h"

namespace fizz {

// Subscribes once, for its whole life: the subscription ends with the record, that is with its
// worker. (An Object too, so a raise already under way when the worker goes skips it.)
class WorkerUpgradeData final : public Object {
public:
    static constexpr float baseSpeed = 8.0f;  // when nothing is saved
    static constexpr const char* speedTag = "SpeedWorkerAI";
    static constexpr float incrementAmount = 3.0f;

    // Subscribes to the speed upgrade event, loads the saved speed and gives it to `navAgent`.
    WorkerUpgradeData(std::string key, NavMeshAgent* navAgent);

    ReadOnly<float, WorkerUpgradeData> speed;
    std::string prefKey;  // kept as given; the saved key is speedTag and the scene number
    Ref<NavMeshAgent> agent;

private:
    void OnUpgradeWorkerSpeed();

    std::string savedKey_;  // made once: the scene number does not change while a worker lives
    Subscriptions subscriptions_;
};

}  // namespace fizz
