// The three states of a worker: idle at a waiting spot, walking to a station, working there.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/Subscriptions.h"
#include "game/simulation/WorkerAIBaseState.h"

namespace fizz {

class ProcessableBaseClass;

// Idle: holds a waiting spot, takes the first station that waits for a worker, and shows the
// sleep effect once it has stood still for a second.
class WorkerAIDecisionState final : public WorkerAIBaseState {
public:
    static constexpr float sleepAfterSeconds = 1.0f;

    Ref<Transform> waitPos;  // the spot held, or none when every spot is held
    float timer = 0.0f;      // seconds of standing still since entering idleness

    const char* Name() const override { return "WorkerAIDecisionState"; }
    void Start(WorkerAIManager& manager) override;
    void Update(WorkerAIManager& manager) override;
    void Exit(WorkerAIManager& manager) override;

private:
    // The registry in order, whatever the kind or distance; true when one was taken.
    bool ChooseProcessable(WorkerAIManager& manager);
};

// Walking to the station taken, which is reserved for this worker from the first step.
class WorkerAIGoingProcessable final : public WorkerAIBaseState {
public:
    static constexpr float arrivalDistance = 1.0f;  // arrived when closer than this

    glm::vec3 target{0.0f};  // the station's worker spot at the worker's own height

    const char* Name() const override { return "WorkerAIGoingProcessable"; }
    void Start(WorkerAIManager& manager) override;
    void Update(WorkerAIManager& manager) override;
    void Exit(WorkerAIManager&) override {}

private:
    bool warnedNoSpot_ = false;
};

// Working at the station until its timed process completes.
class WorkerAIProcessing final : public WorkerAIBaseState {
public:
    WorkerAIManager* currentmanager = nullptr;  // for the completion handler

    const char* Name() const override { return "WorkerAIProcessing"; }
    void Start(WorkerAIManager& manager) override;
    void Update(WorkerAIManager&) override {}
    void Exit(WorkerAIManager& manager) override;

private:
    void OnProcessComplete();

    Subscriptions subscriptions_;  // to the station worked at, until the state is left
};

}  // namespace fizz
