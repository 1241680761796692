// The base of the station upgrade controllers: the upgrade track of one station kind, the
// stations of that kind it hands the track to, the arrow, its milestones, and the price the
// registry sums. A tap on the controller opens the station panel for its track.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/DemandableType.h"
#include "game/core/IClickable.h"
#include "game/core/Subscriptions.h"
#include "game/progression/UpgradeMilestones.h"
#include "game/progression/UpgradeSpesification.h"

namespace fizz {

class ManagerHolder;
class OnChangeAction;
class ProcessableBaseClass;
class UpgradeData;
class UpgradeProcessable;
class TypeRegistry;

class ButtonBaseClass : public Behaviour, public IClickable {
public:
    static void Register(TypeRegistry& registry);

    ~ButtonBaseClass() override = 0;

    // Real time, so the arrow follows the balance also while an advertisement holds the time
    // scale at 0.
    static constexpr float kArrowUpdateDelay = 0.01f;

    DemandableType typeOfDemand = DemandableType::nullType;
    Ref<GameObject> arrowUpIcon;
    // Made when the controller initialises; shared with the stations of its kind and the panel.
    std::shared_ptr<UpgradeProcessable> processableData;
    UpgradeData* upgData = nullptr;
    std::vector<UpgradeSpesification> spesification;
    std::vector<Ref<ProcessableBaseClass>> processables;
    std::vector<OnLevelChangeActions> levelChangeActions;
    std::vector<OnStarChangedActions> starChangeActions;

    // Wires the freshly built track: milestone handlers, the stations, the arrow.
    void InitializeData();
    // Schedules one arrow update; every call schedules its own.
    void OnMoneyChanges();
    // Opens the station panel for this track at this controller.
    void OnUpgradeButtonClicked();
    void OnStarChanged();
    // The track's upgrade price truncated toward zero; 0 while the track is not made yet.
    int64_t GetPrice() const;

    // A tap on the controller is its button press.
    void OnClick() override { OnUpgradeButtonClicked(); }

protected:
    // The concrete controller's moment to make its track under its key prefix.
    void BuildTrack(const char* playerPrefKey);

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelChanged();
    void SpeedUpgrade(DemandableType type, float multiplier);
    void ProfitUpgrade(DemandableType type, float multiplier);
    void UpdateArrow();
    void RunActions(const std::vector<OnChangeAction*>& actions);
    void ReportLevel();

    Subscriptions subscriptions_;       // to the bus, while enabled
    Subscriptions trackSubscriptions_;  // to the track, for the controller's life (the track may outlive it)
    Ref<ManagerHolder> registry_;       // registered with while enabled, so disabling leaves the same one
};

}  // namespace fizz
