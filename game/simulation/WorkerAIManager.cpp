// The worker's creation, start, frame and state switching.
#include "game/simulation/WorkerAIManager.h"

#include <fmt/format.h>

#include <glm/glm.hpp>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Runs a worker as a state machine: Awake finds the agent, Start enters the idle state, and Update
// lets the current state act and perhaps switch. The upgrade record is built after the agent is
// found because its constructor sets the agent's speed. Without an agent no state is entered,
// which lets the states use the agent unchecked.
void WorkerAIManager::Awake() {
    agent = Ref<NavMeshAgent>(gameObject().GetComponent<NavMeshAgent>());
    if (!agent.get())
        runtime().console().Log(fmt::format(
            "Worker \"{}\" has no NavMeshAgent on its object; it stays where it is", gameObject().name));
    data = std::make_unique<WorkerUpgradeData>(prefKeyWorker, agent.get().get());
}

void WorkerAIManager::Start() {
    if (!agent.get()) return;
    currentState = &decisionState;
    currentState->Start(*this);
}

void WorkerAIManager::Update() {
    NavMeshAgent* navAgent = agent.get().get();
    if (!navAgent) return;
    if (currentState) {
        if (Label* label = tm.get()) {
            const char* name = currentState->Name();
            if (label->text != name) label->text = name;
        }
        currentState->Update(*this);
    }
    // Measured after the state has acted, whichever state that leaves current.
    if (Animator* a = anim.get()) running_.Set(*a, "isRunning", glm::length(navAgent->velocity()) >= runningSpeed);
}

void WorkerAIManager::OnDestroy() {
    // The working state's Exit drops its subscription to the station.
    if (currentState == &processingState) processingState.Exit(*this);
}

void WorkerAIManager::SwitchState(WorkerAIBaseState& nextState) {
    if (currentState) currentState->Exit(*this);
    // Assigned before Start, so a state that switches again while starting leaves the right
    // predecessor.
    currentState = &nextState;
    currentState->Start(*this);
}

void WorkerAIManager::SetAnimationFlag(const char* name, bool value) {
    if (Animator* a = anim.get()) a->SetBool(name, value);
}

void WorkerAIManager::Register(TypeRegistry& registry) {
    registry.Behaviour<WorkerAIManager>("WorkerAIManager")
        .Field("anim", &WorkerAIManager::anim)
        .Field("sleepParticle", &WorkerAIManager::sleepParticle)
        .Field("tm", &WorkerAIManager::tm);
}

}  // namespace fizz
