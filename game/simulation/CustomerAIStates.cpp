// What a customer does on entering, during and on leaving each of its six states.
#include "game/simulation/CustomerAIStates.h"

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "game/core/PlayStats.h"
#include "game/presentation/TutorialManager.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerCaller.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/ScenePositionHandler.h"

namespace fizz {

namespace {

constexpr float kArrivalDistance = 1.0f;

// Where customers stand at a station; a station without that anchor is walked to itself.
glm::vec3 CustomerSpot(const ProcessableBaseClass& station) {
    const Transform* spot = station.GetProcessableData().customerPosition.get();
    return spot ? spot->position() : station.transform().position();
}

// A full 3D distance, so a difference in height counts too.
float DistanceTo(const CustomerAIManager& manager, glm::vec3 point) {
    return glm::distance(manager.transform().position(), point);
}

}  // namespace

// --- walking to a station ---

void CustomerAIGoingProcess::Start(CustomerAIManager& manager) {
    manager.SetFlag(CustomerFlags::isRunning, true);
    tempManager = manager.agent.get();
    ProcessableBaseClass* station = manager.currentProcessable.get();
    if (!station) return;
    processableData = station->GetProcessableData();
    const glm::vec3 spot = CustomerSpot(*station);
    // Levelled to the customer's own height so that only the ground distance decides arrival. For
    // a spot 0.7 away but 0.8 higher, the full distance would be about 1.06 and miss the limit of
    // 1.0; levelled, it is 0.7 and counts.
    targetPos = glm::vec3(spot.x, manager.transform().position().y, spot.z);
    // Whatever the station was doing: a second customer called to a busy stand reserves it again.
    station->SwitchState(ProcessableStates::OnTheWayState);
    // The result isn't needed: if the station offers no further demand, the customer keeps the one
    // it has.
    CheckNextDemandable(manager);
}

void CustomerAIGoingProcess::Update(CustomerAIManager& manager) {
    ProcessableBaseClass* station = manager.currentProcessable.get();
    if (!station) {
        // The station went away under the customer: it goes home rather than walk on forever.
        manager.SwitchState(manager.leavesProcessing);
        return;
    }
    // The agent gets the spot as it is now, while arrival is measured against the point stored by
    // Start.
    if (NavMeshAgent* agent = manager.agent.get()) agent->SetDestination(CustomerSpot(*station));
    if (DistanceTo(manager, targetPos) < kArrivalDistance) {
        // The station hears of the arrival before the customer's next state subscribes to it, so
        // an event raised inside this call doesn't reach that state. needWorker is read only
        // afterwards.
        station->OnCustomerArrives();
        if (station->needWorker)
            manager.SwitchState(manager.waitingProcessing);
        else
            manager.SwitchState(manager.processingState);
    }
}

void CustomerAIGoingProcess::Exit(CustomerAIManager& manager) {
    // Puts away the bubble and tray that CustomerChecksForDemand showed; they stay visible during
    // the walk to the table and go when it ends.
    DisableData(manager);
    manager.SetFlag(CustomerFlags::isRunning, false);
    manager.SetFlag(CustomerFlags::isCarrying, false);
    // Asked at the end of every such walk, not just the first one.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartTutorial(0);
}

// --- waiting at the station for a worker ---

void CustomerWaitingProcessing::Start(CustomerAIManager& manager) {
    // Kept because the station's event passes no arguments, so OnWorkerArrives needs another way
    // to reach its customer.
    currentManager = &manager;
    station_ = manager.currentProcessable;
    ProcessableBaseClass* station = station_.get();
    if (!station) return;
    subscriptions_.Add(station->OnWorkerArrivesEvent, this, &CustomerWaitingProcessing::OnWorkerArrives);
    // The order matters: the turn is worked out from where the customer stands, so it has to be at
    // the spot first. From x 0, z 0, a look-at point at x 1, z 0 gives 90 degrees.
    FixPosition(manager);
    FixRotation(manager, station->GetProcessableData().LookPosition.get());
    FixAnimation(station->GetProcessableData().OnCustomerWaitAnimation, manager);
}

void CustomerWaitingProcessing::Update(CustomerAIManager& manager) {
    if (const ProcessableBaseClass* station = station_.get())
        FixRotation(manager, station->GetProcessableData().LookPosition.get());
}

// Frees the customer to walk again: the pose's flag is cleared and the agent, which a sitting or
// eating pose switches off, is enabled. Dropping the subscription keeps a later worker at this
// station from pulling the customer back into being served.
void CustomerWaitingProcessing::Exit(CustomerAIManager& manager) {
    FixAnimation(manager);
    subscriptions_.Clear();
    station_ = nullptr;
}

// Runs inside the station's event, and the switch removes this very subscription through Exit, so
// the callback list has to cope with removal while it is being raised.
void CustomerWaitingProcessing::OnWorkerArrives() {
    if (currentManager) currentManager->SwitchState(currentManager->processingState);
}

// --- being served or eating ---

void CustomerAIProcessing::Start(CustomerAIManager& manager) {
    currentManager = &manager;
    station_ = manager.currentProcessable;
    ProcessableBaseClass* station = station_.get();
    if (!station) return;
    processableData = station->GetProcessableData();
    subscriptions_.Add(station->OnProcessComplete, this, &CustomerAIProcessing::OnProcessComplete);
    FixPosition(manager);
    FixRotation(manager, processableData.LookPosition.get());
    // Comes last because the eating and sitting poses disable the agent, after the customer has
    // been put in place.
    FixAnimation(processableData.OnCustomerArriveAnimation, manager);
}

void CustomerAIProcessing::Update(CustomerAIManager& manager) {
    FixRotation(manager, processableData.LookPosition.get());
}

void CustomerAIProcessing::Exit(CustomerAIManager& manager) {
    FixAnimation(manager);
    subscriptions_.Clear();
    station_ = nullptr;
}

// Works on local copies because the switch at the end runs Exit, which empties station_. Payment
// and counting come first, while the customer still belongs to this station.
void CustomerAIProcessing::OnProcessComplete() {
    CustomerAIManager* manager = currentManager;
    ProcessableBaseClass* station = station_.get();
    if (!manager || !station) return;
    station->Pay();
    // Stands that call customers are left out, so a customer who orders at a stand and then eats
    // at a revenue table counts once, not twice.
    if (station->isRevenueProcessable && !dynamic_cast<CustomerCaller*>(station))
        manager->scene().Service<PlayStats>().served++;
    // A further demand sends the customer looking for a table; without one it goes home. The check
    // reads currentProcessable, which still names the station that has just served it.
    if (CheckNextDemandable(*manager))
        manager->SwitchState(manager->demandState);
    else
        manager->SwitchState(manager->leavesProcessing);
}

// --- looking for a free table of its kind ---

void CustomerChecksForDemand::Start(CustomerAIManager& manager) { EnableDemandData(manager); }

void CustomerChecksForDemand::Update(CustomerAIManager& manager) {
    // Until a table is free, the customer stays at the station that served it and keeps facing it.
    if (const ProcessableBaseClass* servedAt = manager.currentProcessable.get())
        FixRotation(manager, servedAt->GetProcessableData().LookPosition.get());
    CheckDemandables(manager);
}

// The registry's count spares the walk through the list when no station of this kind is free.
// Otherwise the first match in list order is taken, not the nearest.
bool CustomerChecksForDemand::CheckDemandables(CustomerAIManager& manager) {
    const ManagerHolder* registry = ManagerHolder::Instance();
    if (!registry || registry->StationsWaitingForCustomer(manager.currentDemandableType) <= 0) return false;
    for (const Ref<ProcessableBaseClass>& entry : registry->processableManagers) {
        ProcessableBaseClass* station = entry.get();
        if (!station || station->GetDemandableType() != manager.currentDemandableType ||
            station->GetState() != ProcessableStates::WaitingCustomerState)
            continue;
        manager.currentProcessable = station;
        // Going there marks the station as on the way at once, so the next customer to search,
        // even in the same frame, no longer finds it waiting. currentProcessable is set beforehand
        // because the walking state's Start reads it.
        manager.SwitchState(manager.goingProcessState);
        return true;
    }
    return false;
}

// The place in the stand's queue is given up only now, when a table has been found, so a waiting
// customer keeps holding it. The reference is then cleared, so a second search at a later table
// removes nothing.
void CustomerChecksForDemand::Exit(CustomerAIManager& manager) {
    if (CustomerCaller* stand = manager.currentCustomerManager.get()) {
        stand->RemoveCustomer(manager);
        manager.currentCustomerManager = nullptr;
    }
}

// --- going home ---

void CustomerAILeaveProcessing::Start(CustomerAIManager& manager) {
    // The agent has to be on before Update can send the customer walking.
    manager.SetAgentEnabled(true);
    ScenePositionHandler* anchors = ScenePositionHandler::Instance();
    const std::optional<glm::vec3> exit = anchors ? anchors->GetRandomExitPosition() : std::nullopt;
    hasExit_ = exit.has_value();
    // Without an exit this is just the customer's own position; hasExit_ is what tells the two
    // cases apart.
    exitPosition = exit.value_or(manager.transform().position());
    manager.SetFlag(CustomerFlags::isRunning, true);
}

void CustomerAILeaveProcessing::Update(CustomerAIManager& manager) {
    // With no exit to walk to, the customer goes back to its pool where it stands.
    if (hasExit_) {
        if (NavMeshAgent* agent = manager.agent.get()) agent->SetDestination(exitPosition);
    }
    // Only deactivates the customer; leaving is still its current state. Its Exit runs when
    // InitCustomerInManager next switches it to walking to a stand.
    if (!hasExit_ || DistanceTo(manager, exitPosition) < kArrivalDistance)
        manager.gameObject().SetActive(false);
}

void CustomerAILeaveProcessing::Exit(CustomerAIManager& manager) {
    manager.SetFlag(CustomerFlags::isRunning, false);
}

// --- a passer-by's walk along the street ---

void CustomerAIRandomWalk::Start(CustomerAIManager& manager) {
    // RandomWalk stores the target in the manager before calling this.
    if (NavMeshAgent* agent = manager.agent.get()) agent->SetDestination(manager.targetPos);
}

void CustomerAIRandomWalk::Update(CustomerAIManager& manager) {
    if (NavMeshAgent* agent = manager.agent.get()) agent->SetDestination(manager.targetPos);
    // At most 1.0 here, where a leaving customer must come closer than 1.0.
    if (DistanceTo(manager, manager.targetPos) <= kArrivalDistance) manager.gameObject().SetActive(false);
}

// Nothing to undo: this state sets no flag and subscribes to nothing.
void CustomerAIRandomWalk::Exit(CustomerAIManager&) {}

}  // namespace fizz
