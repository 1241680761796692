// The station's timed process, arrivals, payment and registration.
#include "game/simulation/ProcessableBaseClass.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/MoneyAmount.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ManagerHolder.h"

namespace fizz {

// Drives one station's timed process. Arrivals put the station into a waiting or a timed state,
// the per-frame update adds to the timer while a timed state lasts, and completion raises an event
// whose handlers may call back into Pay. State changes go through SwitchState, which also keeps
// the registry's counts in step. The durations and the revenue come from the shared track in
// upgradeData, so without one the process stands still and nothing is paid. The destructor is pure
// virtual in the class, yet needs this body because derived destructors call it.
ProcessableBaseClass::~ProcessableBaseClass() = default;

void ProcessableBaseClass::Awake() {
    if (ManagerHolder* registry = ManagerHolder::Instance()) registry->AddDemand(demandableType);
}

void ProcessableBaseClass::Construct() {
    if (ManagerHolder* registry = ManagerHolder::Instance()) registry->AddProcessables(this);
}

void ProcessableBaseClass::Destruct() {
    if (ManagerHolder* registry = ManagerHolder::Instance()) registry->RemoveProcessable(this);
}

void ProcessableBaseClass::SwitchState(ProcessableStates nextState) {
    // The registry is told first, while currentState still holds the old state, and gets both old
    // and new. A station that is not registered has no countedBy_, so its state changes without
    // being counted.
    if (ManagerHolder* registry = countedBy_.get()) registry->StationStateChanged(*this, currentState, nextState);
    currentState = nextState;
}

void ProcessableBaseClass::OnCustomerArrives() {
    if (!needWorker) {
        SwitchState(ProcessableStates::OnCustomerUpdate);
        OnProcessStart();
    } else {
        // No process starts here: WaitingWorkerState is not timed, and the fill stays as it is
        // until OnWorkerArrives.
        SwitchState(ProcessableStates::WaitingWorkerState);
    }
}

void ProcessableBaseClass::OnWorkerArrives() {
    OnProcessStart();
    OnWorkerArrivesEvent.Raise();
    // The state changes last, so handlers of OnWorkerArrivesEvent still see the state from before
    // the arrival, and a state they set themselves is overwritten here.
    SwitchState(ProcessableStates::OnWorkerUpdate);
}

// Resets the picture, not the timer. A process interrupted at 2 of 5 seconds shows an empty fill
// here, and the next timed update brings it to 0.4 or a little more.
void ProcessableBaseClass::OnProcessStart() {
    if (Image* slider = processSlider.get()) {
        slider->SetFillAmount(0.0f);
        slider->gameObject().SetActive(true);
    }
}

void ProcessableBaseClass::OnProcessEnd() {
    if (Image* slider = processSlider.get()) slider->gameObject().SetActive(false);
}

void ProcessableBaseClass::OnProcessUpdate() {
    // Two states run on the track's work time and one on its customer time; in the others the
    // timer keeps its value.
    const bool onWorkTime =
        currentState == ProcessableStates::OnUpdate || currentState == ProcessableStates::OnWorkerUpdate;
    if (!onWorkTime && currentState != ProcessableStates::OnCustomerUpdate) return;
    if (!upgradeData) {
        if (!warnedNoTrack_) {
            runtime().console().Log(fmt::format(
                "Station \"{}\" runs a process without an upgrade track; it waits until it gets one",
                gameObject().name));
            warnedNoTrack_ = true;
        }
        // Leaving before the timer advances means that time spent without a track does not count
        // towards the process.
        return;
    }
    const float duration = onWorkTime ? upgradeData->workTime : upgradeData->customerTime;
    timer += time().deltaTime;
    // A duration of 0 or less completes at once; its fill shows full rather than a division by 0.
    if (Image* slider = processSlider.get()) slider->SetFillAmount(duration > 0.0f ? timer / duration : 1.0f);
    if (timer >= duration) {
        // The reset comes before the event, so a handler that starts the next process starts it
        // from 0. The excess is dropped: with a duration of 4, a timer of 3.9 and a frame of 0.2
        // give 4.1, and the next run begins at 0, not 0.1.
        timer = 0.0f;
        // The subscribers still see the process state; OnProcessEnd picks the next one after them.
        OnProcessComplete.Raise();
        // The base version only hides the fill. Unless an override or a subscriber switches the
        // state, timing begins again on the next frame.
        OnProcessEnd();
    }
}

void ProcessableBaseClass::Pay() {
    if (!isRevenueProcessable) return;
    if (!upgradeData) {
        runtime().console().Log(
            fmt::format("Station \"{}\" has no upgrade track; nothing is paid", gameObject().name));
        return;
    }
    const float product = upgradeData->revenueAmount * RewardedStrings::Of(runtime()).PriceMultiplier;
    if (MoneyHandler* wallet = MoneyHandler::Instance()) {
        // Converted once, so the wallet and the play statistics get the same whole amount. Without
        // a wallet the statistics are not raised either.
        const int64_t amount = TruncateToMoney(product);
        wallet->MoneyCollected(payPosition.get(), amount);
        if (PlayStats* stats = PlayStats::Current()) stats->paid += amount;
    }
}

void ProcessableBaseClass::GetRandomDemandable() {
    const DemandableTypeData* row = nullptr;
    if (ManagerHolder* registry = ManagerHolder::Instance()) row = registry->SelectDemand();
    // No kind on offer: the customer takes on no demand and goes home.
    nextDemandableType = row ? row->demandableType : DemandableType::nullType;
}

void ProcessableBaseClass::Register(TypeRegistry& registry) {
    registry.Enum<ProcessableStates>({{"Empty", ProcessableStates::Empty},
                                      {"WaitingCustomerState", ProcessableStates::WaitingCustomerState},
                                      {"OnUpdate", ProcessableStates::OnUpdate},
                                      {"WaitingWorkerState", ProcessableStates::WaitingWorkerState},
                                      {"OnTheWayState", ProcessableStates::OnTheWayState},
                                      {"OnCustomerUpdate", ProcessableStates::OnCustomerUpdate},
                                      {"OnWorkerUpdate", ProcessableStates::OnWorkerUpdate}});
    // Abstract: concrete stations register with Inherits<ProcessableBaseClass>() to take these.
    registry.Behaviour<ProcessableBaseClass>("ProcessableBaseClass")
        .Field("payPosition", &ProcessableBaseClass::payPosition)
        .Field("isRevenueProcessable", &ProcessableBaseClass::isRevenueProcessable)
        .Field("demandableType", &ProcessableBaseClass::demandableType)
        .Field("nextDemandableType", &ProcessableBaseClass::nextDemandableType)
        .Field("data", &ProcessableBaseClass::data)
        .Field("processSlider", &ProcessableBaseClass::processSlider)
        .Field("needWorker", &ProcessableBaseClass::needWorker)
        .Field("currentState", &ProcessableBaseClass::currentState);
}

}  // namespace fizz
