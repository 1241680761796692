// The station upgrade controllers' shared part: track wiring, the delayed arrow, the milestone
// runs and the profit and speed upgrades addressed to this controller's kind.
#include "game/progression/ButtonBaseClass.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyAmount.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/progression/OnChangeAction.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

// Connects the upgrade track of one station kind to its stations, its arrow, its milestones and
// the scene-wide events. A concrete controller calls BuildTrack, which creates the track and has
// InitializeData wire it; from then on the track's level and star events run the milestones, while
// money events refresh the arrow. Enabling may come before or after the track is made, so whatever
// the bus or the registry can reach checks for a missing track, whereas the handlers of the
// track's own events rely on it.
ButtonBaseClass::~ButtonBaseClass() = default;

int64_t ButtonBaseClass::GetPrice() const {
    // The cola and fries controllers make their track at scene start, after they registered.
    return processableData ? TruncateToMoney(processableData->upgradePrice) : 0;
}

void ButtonBaseClass::BuildTrack(const char* playerPrefKey) {
    if (!upgData) {
        // Broken scene content: without designer data there is no track to make. The arrow stays
        // hidden and the stations of this kind keep running without one.
        runtime().console().Log(fmt::format("{} on \"{}\": no upgData set; the {} upgrade track is not made",
                                            TypeName(), gameObject().name, playerPrefKey));
        return;
    }
    // Assigned before the wiring, since InitializeData returns at once without a track and hands
    // this same shared pointer to the stations.
    processableData = std::make_shared<UpgradeProcessable>(playerPrefKey, spesification, *upgData);
    InitializeData();
}

void ButtonBaseClass::InitializeData() {
    if (!processableData) return;
    UpgradeProcessable& track = *processableData;
    // Kept apart from the bus subscriptions that OnDisable clears, so a disabled controller still
    // hears its track and runs its milestones.
    trackSubscriptions_.Add(track.OnStarChanged, this, &ButtonBaseClass::OnStarChanged);
    trackSubscriptions_.Add(track.OnLevelChanged, this, &ButtonBaseClass::OnLevelChanged);
    for (const Ref<ProcessableBaseClass>& station : processables) {
        if (ProcessableBaseClass* s = station.get()) s->InitializeData(processableData);
    }
    // No level or money event has to come first: the starting level is reported and the arrow
    // scheduled right here.
    ReportLevel();
    OnMoneyChanges();
}

void ButtonBaseClass::OnMoneyChanges() {
    // Balance and price are read when the delayed call runs, not now, so several changes in quick
    // succession all settle on the latest state.
    runtime()
        .tweens()
        .DelayedCall(
            kArrowUpdateDelay, [this] { UpdateArrow(); }, true)
        .SetLink(*this);
}

void ButtonBaseClass::UpdateArrow() {
    GameObject* arrow = arrowUpIcon.get();
    if (!arrow) return;
    const MoneyHandler* wallet = MoneyHandler::Instance();
    // Without a wallet the balance counts as 0. The comparison uses the untruncated price: at a
    // price of 10.5 a balance of 10 leaves the arrow hidden, while GetPrice reports 10.
    const float money = wallet ? static_cast<float>(wallet->Money()) : 0.0f;
    const UpgradeProcessable* track = processableData.get();
    // The track is tested first, so a controller whose track is not made hides its arrow instead
    // of reading through null.
    arrow->SetActive(track && track->upgradePrice <= money && !track->isMaxed());
}

void ButtonBaseClass::OnUpgradeButtonClicked() {
    if (InGameUIHandler* ui = InGameUIHandler::Instance()) ui->ShowDataUI(processableData, transform());
}

void ButtonBaseClass::RunActions(const std::vector<OnChangeAction*>& actions) {
    for (OnChangeAction* action : actions) {
        if (!action) continue;
        // The action takes effect before its notice is sent. An empty text means no notice, and
        // without a bus the effect still stands.
        action->OnActionChanged();
        if (action->UpgradeNotification.empty()) continue;
        if (EventManager* bus = EventManager::Instance())
            bus->NotificationCalled(action->UpgradeNotification);
    }
}

void ButtonBaseClass::OnLevelChanged() {
    // The arrow depends on the track's price and on whether it is maxed, not just on money, so a
    // level change schedules a check of its own.
    OnMoneyChanges();
    ReportLevel();
    // Read once, so every row is compared with the same level even if an action changes the track
    // on the way.
    const int32_t level = processableData->Level;
    for (const OnLevelChangeActions& milestone : levelChangeActions) {
        // Rows match by equality and the search goes on after a hit: two rows naming level 10 both
        // run at level 10, in list order, and neither runs at 11.
        if (milestone.LevelIndexToAct != level) continue;
        RunActions(milestone.Actions);
        for (const TutorialDataAsset* tutorial : milestone.Tutorials) {
            if (tutorial) tutorial->TutorialCall();
        }
    }
}

void ButtonBaseClass::OnStarChanged() {
    const int32_t stars = processableData->starCount;
    for (const OnStarChangedActions& milestone : starChangeActions) {
        if (milestone.StarIndexToAct == stars) RunActions(milestone.Actions);
    }
}

void ButtonBaseClass::ProfitUpgrade(DemandableType type, float multiplier) {
    // The bus event reaches the controllers of every kind, so each picks out its own. An upgrade
    // that arrives before the track exists is dropped, not kept for later.
    if (type == typeOfDemand && processableData) processableData->ProfitUpgrade(multiplier);
}

void ButtonBaseClass::SpeedUpgrade(DemandableType type, float multiplier) {
    if (type == typeOfDemand && processableData) processableData->SpeedUpgrade(multiplier);
}

void ButtonBaseClass::ReportLevel() {
    if (PlayStats* stats = PlayStats::Current())
        stats->levels[processableData->PlayerPrefName] = processableData->Level;
}

void ButtonBaseClass::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnMoneyChanged, this, &ButtonBaseClass::OnMoneyChanges);
        subscriptions_.Add(bus->OnProfitUpgradeProcessors, this, &ButtonBaseClass::ProfitUpgrade);
        subscriptions_.Add(bus->OnSpeedUpgradeProcessors, this, &ButtonBaseClass::SpeedUpgrade);
    }
    registry_ = ManagerHolder::Instance();
    if (ManagerHolder* registry = registry_.get()) registry->AddProcessableUpgrader(this);
}

void ButtonBaseClass::OnDisable() {
    if (ManagerHolder* registry = registry_.get()) registry->RemoveProcessableUpgrader(this);
    registry_ = nullptr;
    // Drops the three bus handlers together, so that the next OnEnable does not add them a second
    // time.
    subscriptions_.Clear();
}

void ButtonBaseClass::Register(TypeRegistry& registry) {
    // Abstract: the concrete controllers register with Inherits<ButtonBaseClass>() to take these.
    registry.Behaviour<ButtonBaseClass>("ButtonBaseClass")
        .Field("typeOfDemand", &ButtonBaseClass::typeOfDemand)
        .Field("arrowUpIcon", &ButtonBaseClass::arrowUpIcon)
        .Field("upgData", &ButtonBaseClass::upgData)
        .Field("spesification", &ButtonBaseClass::spesification)
        .Field("processables", &ButtonBaseClass::processables)
        .Field("levelChangeActions", &ButtonBaseClass::levelChangeActions)
        .Field("starChangeActions", &ButtonBaseClass::starChangeActions);
}

}  // namespace fizz
