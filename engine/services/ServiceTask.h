// A service request that completes later (remote configuration's fetch and activation), with
// continuations that run on the main thread once it has completed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/CallbackQueue.h"

namespace fizz {

enum class TaskStatus { Pending, Succeeded, Failed };

class ServiceTask {
public:
    using Continuation = std::function<void(const ServiceTask&)>;

    // An empty task: only a provider's TaskCompletion hands out real ones.
    ServiceTask() = default;

    bool IsValid() const { return state_ != nullptr; }
    TaskStatus Status() const;
    bool IsCompleted() const { return Status() != TaskStatus::Pending; }
    bool IsFaulted() const { return Status() == TaskStatus::Failed; }
    // Why the task failed; empty otherwise.
    const std::string& Error() const;

    // Runs `continuation` from a later queue Advance once the task has completed, however it
    // completed; never from inside this call, even when the task is already complete. If the queue
    // is gone by then (the services were shut down), the continuation is dropped. The services
    // outlive scenes: a behaviour that may be destroyed before the task completes captures a
    // Ref to itself and checks it, rather than a bare `this`.
    void ContinueWith(Continuation continuation) const;

private:
    friend class TaskCompletion;
    struct State {
        TaskStatus status = TaskStatus::Pending;
        std::string error;
        std::vector<Continuation> continuations;
        std::weak_ptr<CallbackQueue> queue;
    };
    static void Schedule(const std::shared_ptr<State>& state, Continuation continuation);

    std::shared_ptr<State> state_;
};

// The provider's side of a task.
class TaskCompletion {
public:
    explicit TaskCompletion(const std::shared_ptr<CallbackQueue>& queue);

    ServiceTask Task() const;
    // Completing twice is a provider bug.
    void Succeed();
    void Fail(std::string error);

private:
    void Complete(TaskStatus status, std::string error);

    ServiceTask task_;
};

}  // namespace fizz
