// What a worker does in each of its three states, and when it moves on.
#include "game/simulation/WorkerAIStates.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/ScenePositionHandler.h"
#include "game/simulation/WorkerAIManager.h"

namespace fizz {

// --- idle ---

void WorkerAIDecisionState::Start(WorkerAIManager& manager) {
    timer = 0.0f;
    ScenePositionHandler* anchors = ScenePositionHandler::Instance();
    waitPos = anchors ? anchors->GetWorkerPosition(&manager.gameObject()) : nullptr;
    if (ParticleEffect* sleep = manager.sleepParticle.get()) sleep->gameObject().SetActive(true);
}

void WorkerAIDecisionState::Update(WorkerAIManager& manager) {
    // Choosing has already left this state and released its spot; carrying on would steer the
    // agent back towards it.
    if (ChooseProcessable(manager)) return;
    NavMeshAgent& navAgent = *manager.agent.get();
    if (Transform* spot = waitPos.get()) navAgent.SetDestination(spot->position());
    // Only frames of standing exactly still count; walking does not reset the count.
    if (glm::length(navAgent.velocity()) == 0.0f) {
        timer += manager.time().deltaTime;
        ParticleEffect* sleep = manager.sleepParticle.get();
        // With frames of 0.02 s the effect starts after about 50 still frames. The isPlaying check
        // keeps it from being restarted on later frames.
        if (sleep && !sleep->isPlaying() && timer >= sleepAfterSeconds) sleep->Play();
    }
}

void WorkerAIDecisionState::Exit(WorkerAIManager& manager) {
    // Undoes what Start set up: the effect's object is switched off again and the waiting spot is
    // freed for another worker.
    if (ParticleEffect* sleep = manager.sleepParticle.get()) {
        sleep->Stop();
        sleep->gameObject().SetActive(false);
    }
    if (ScenePositionHandler* anchors = ScenePositionHandler::Instance())
        anchors->RemoveWorkerPosition(&manager.gameObject());
}

bool WorkerAIDecisionState::ChooseProcessable(WorkerAIManager& manager) {
    ManagerHolder* registry = ManagerHolder::Instance();
    // The count spares idle workers a walk through the whole registry each frame when no station
    // needs one.
    if (!registry || registry->StationsWaitingForWorker() <= 0) return false;
    for (const Ref<ProcessableBaseClass>& entry : registry->processableManagers) {
        ProcessableBaseClass* station = entry.get();
        if (!station || station->GetState() != ProcessableStates::WaitingWorkerState) continue;
        // Both members must be set before the switch, because the walking state's Start reads the
        // station from the manager.
        manager.currentProcessable = station;
        manager.processableData = station->GetProcessableData();
        // The walking state reserves the station at once, so a worker looking later passes it by.
        manager.SwitchState(manager.goingProcessable);
        return true;
    }
    return false;
}

// --- walking to the station ---

void WorkerAIGoingProcessable::Start(WorkerAIManager& manager) {
    ProcessableBaseClass* station = manager.currentProcessable.get();
    if (!station) return;  // gone between choosing and now: Update sends the worker back
    manager.processableData = station->GetProcessableData();
    station->OnSelected();
    glm::vec3 spot = station->transform().position();
    if (const Transform* workerSpot = manager.processableData.WorkerPosition.get()) {
        spot = workerSpot->position();
    } else if (!warnedNoSpot_) {
        // Each worker owns its state objects, so the message appears at most once per worker, not
        // on every trip.
        warnedNoSpot_ = true;
        manager.runtime().console().Log(
            fmt::format("Station \"{}\" has no WorkerPosition; worker \"{}\" walks to the station itself",
                        station->gameObject().name, manager.gameObject().name));
    }
    // Using the worker's own height keeps a raised or sunken spot reachable: with a spot 3 units
    // above the worker, the distance could not drop below 3 and the arrival test would fail.
    target = glm::vec3(spot.x, manager.transform().position().y, spot.z);
}

void WorkerAIGoingProcessable::Update(WorkerAIManager& manager) {
    ProcessableBaseClass* station = manager.currentProcessable.get();
    // The station can vanish during the walk; the worker then goes idle and chooses again.
    if (!station) {
        manager.SwitchState(manager.decisionState);
        return;
    }
    manager.agent.get()->SetDestination(target);
    // The comparison is strict, so a worker exactly 1.0 away is still walking.
    if (glm::distance(manager.transform().position(), target) < arrivalDistance) {
        // The station is told first; only then does the working state subscribe to its completion.
        station->OnWorkerArrives();
        manager.SwitchState(manager.processingState);
    }
}

// --- working ---

void WorkerAIProcessing::Start(WorkerAIManager& manager) {
    currentmanager = &manager;
    ProcessableBaseClass* station = manager.currentProcessable.get();
    // Arrival is accepted up to a unit short, so the worker is moved onto the exact spot. This
    // comes before the turn, since the heading is computed from the worker's position.
    if (const Transform* workerSpot = manager.processableData.WorkerPosition.get())
        manager.transform().SetPosition(workerSpot->position());
    FixRotation(manager, manager.processableData.LookPosition.get());
    FixAnimation(manager.processableData.OnWorkerArriveAnimation, manager);
    // After the station's arrival, so a customer waiting there hears the completion first.
    if (station) subscriptions_.Add(station->OnProcessComplete, this, &WorkerAIProcessing::OnProcessComplete);
}

// Also reached from the manager's OnDestroy, so a worker destroyed while working leaves the
// station's completion list too.
void WorkerAIProcessing::Exit(WorkerAIManager& manager) {
    FixAnimation(manager);
    subscriptions_.Clear();
}

// Called by the station's event, not by Update. The switch runs Exit, which ends this
// subscription, so one job sends the worker back once.
void WorkerAIProcessing::OnProcessComplete() {
    if (currentmanager) currentmanager->SwitchState(currentmanager->decisionState);
}

}  // namespace fizz
