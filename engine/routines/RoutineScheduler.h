// Runs the started routines of a runtime once per frame, after the frame hooks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

namespace fizz {

class Behaviour;
class Console;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Console& console) : console_(console) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

private:
    // Routines are started and stopped through their behaviour, ended by the lifecycle and
    // advanced by the frame.
    friend class Behaviour;
    friend class Lifecycle;
    friend class Runtime;

    // Runs the routine at once up to its first wait; it is then resumed by Advance. Wherever in
    // frame N a wait begins (a hook, a routine step, a tween callback, between frames N and N + 1),
    // it is first checked in the routine step of frame N + 1.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour& owner);
    // One frame: scaled and real frame times elapsed since the last call.
    void Advance(int64_t frame, double scaledDelta, double realDelta);

    struct Entry {
        uint64_t id;
        Behaviour* owner;
        std::shared_ptr<LifeToken> ownerToken;
        Routine::Handle root;
        bool stopped = false;
        bool running = false;
    };
    void Step(Entry& entry, bool firstRun, double scaledDelta, double realDelta);
    bool CheckCondition(Entry& entry, const std::function<bool()>& condition);
    void Collect();

    Console& console_;
    std::deque<Entry> entries_;  // a deque: routines start routines while a step holds its entry
    uint64_t nextId_ = 1;
    int64_t frame_ = 0;
};

}  // namespace fizz
