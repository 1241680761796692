// A worker: a staff character on the navigation surface that waits at a spot, takes the first
// station that waits for a worker, walks there, works until the station's process completes and
// returns. Its behaviour in each phase lives in its own three state objects.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/Animator.h"
#include "engine/media/ParticleEffect.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/widgets/Widgets.h"
#include "game/core/ReadOnly.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/ProcessableData.h"
#include "game/simulation/WorkerAIStates.h"
#include "game/simulation/WorkerUpgradeData.h"

namespace fizz {

class TypeRegistry;

class WorkerAIManager final : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* prefKeyWorker = "WorkerPrefKey";
    static constexpr float runningSpeed = 0.1f;  // the running pose from this speed up

    Ref<Animator> anim;
    // The agent on the worker's own object, taken when the worker is created.
    ReadOnly<Ref<NavMeshAgent>, WorkerAIManager> agent;
    WorkerAIBaseState* currentState = nullptr;  // none until the worker starts
    // Each worker owns its states: they keep per-worker data and are never shared.
    WorkerAIDecisionState decisionState;
    WorkerAIGoingProcessable goingProcessable;
    WorkerAIProcessing processingState;
    Ref<ProcessableBaseClass> currentProcessable;
    ProcessableData processableData;
    std::unique_ptr<WorkerUpgradeData> data;
    Ref<ParticleEffect> sleepParticle;
    Ref<Label> tm;  // shows the class name of the current state

    // Leaves the current state (if any) and enters `nextState`.
    void SwitchState(WorkerAIBaseState& nextState);
    // A flag of `anim`; nothing when the worker has no animation controller.
    void SetAnimationFlag(const char* name, bool value);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // A worker destroyed mid-job must not stay in the station's completion list.
    void OnDestroy() override;

private:
    AnimatorFlag running_;  // isRunning, set every frame
};

}  // namespace fizz
