// The abstract state of a worker, with what every worker state shares: facing a point and
// turning an arrival pose into the worker's animation flags.
#pragma once

#include <string>

#include "game/simulation/OnArriveAnimations.h"

namespace fizz {

class Transform;
class WorkerAIManager;

class WorkerAIBaseState {
public:
    virtual ~WorkerAIBaseState() = default;

    // The flag this state object set last, so that leaving clears that same flag.
    std::string CurrentAnimation;

    // The class name, shown on the worker's state label.
    virtual const char* Name() const = 0;
    virtual void Start(WorkerAIManager& manager) = 0;
    virtual void Update(WorkerAIManager& manager) = 0;
    virtual void Exit(WorkerAIManager& manager) = 0;

    // Turns the worker about the vertical axis only, to face `target` (nothing without one).
    void FixRotation(WorkerAIManager& manager, const Transform* target);
    void FixAnimation(OnArriveAnimations pose, WorkerAIManager& manager);
    // Clears the flag set last, if any; the name stays. The agent is left as it is.
    void FixAnimation(WorkerAIManager& manager);
};

}  // namespace fizz
