// Loading, raising and saving a worker's walking speed.
#include "game/simulation/WorkerUpgradeData.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"
#include "game/core/EventManager.h"
#include "game/core/SavedValue.h"
#include "game/core/SceneKeys.h"

namespace fizz {

WorkerUpgradeData::WorkerUpgradeData(std::string key, NavMeshAgent* navAgent)
    : prefKey(std::move(key)), agent(navAgent), savedKey_(SceneKey(speedTag)) {
    Runtime* rt = Runtime::Current();
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnUpgradeWorkerSpeed, this, &WorkerUpgradeData::OnUpgradeWorkerSpeed);
    } else if (rt) {
        rt->console().Log(
            "WorkerUpgradeData: no EventManager in the scene, so worker speed upgrades are not heard");
    }
    // A damaged save must not hand the agent a speed that walks it to not-a-number positions.
    const float loaded = rt ? rt->prefs().GetFloat(savedKey_, baseSpeed) : baseSpeed;
    speed = SaneSavedSpeed("worker", savedKey_, loaded, baseSpeed);
    if (NavMeshAgent* a = agent.get()) a->speed = speed;
}

void WorkerUpgradeData::OnUpgradeWorkerSpeed() {
    speed = speed + incrementAmount;
    if (NavMeshAgent* a = agent.get()) a->speed = speed;
    if (Runtime* rt = Runtime::Current()) rt->prefs().SetFloat(savedKey_, speed);
}

}  // namespace fizz
