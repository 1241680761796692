// The base of the station upgrade controllers: the upgrade track of one station kind, the
// stations of that kind it hands the track to, its milestones, and the price the registry sums.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/DemandableType.h"
#include "game/progression/UpgradeMilestones.h"
#include "game/progression/UpgradeSpesification.h"

namespace fizz {

class ProcessableBaseClass;
class UpgradeData;
class UpgradeProcessable;

class ButtonBaseClass : public Behaviour {
public:
    ~ButtonBaseClass() override = 0;

    DemandableType typeOfDemand = DemandableType::nullType;
    Ref<GameObject> arrowUpIcon;
    // Made when the controller initialises; shared with the stations of its kind.
    std::shared_ptr<UpgradeProcessable> processableData;
    UpgradeData* upgData = nullptr;
    std::vector<UpgradeSpesification> spesification;
    std::vector<Ref<ProcessableBaseClass>> processables;
    std::vector<OnLevelChangeActions> levelChangeActions;
    std::vector<OnStarChangedActions> starChangeActions;

    // The track's upgrade price truncated toward zero; 0 while the track is not made yet.
    int64_t GetPrice() const;
};

}  // namespace fizz
