// Service tasks: their status and error, and continuations run on the main thread once done.
#include "engine/services/ServiceTask.h"

#include <cassert>

namespace fizz {

TaskStatus ServiceTask::Status() const {
    assert(state_);
    return state_->status;
}

const std::string& ServiceTask::Error() const {
    assert(state_);
    return state_->error;
}

// A pending task keeps the continuation in its shared state until Complete hands it over, while a
// finished one posts it straight away. Both paths go through Schedule, so the callback runs from
// the queue either way.
void ServiceTask::ContinueWith(Continuation continuation) const {
    assert(state_ && continuation);
    if (state_->status == TaskStatus::Pending) {
        state_->continuations.push_back(std::move(continuation));
    } else {
        Schedule(state_, std::move(continuation));
    }
}

void ServiceTask::Schedule(const std::shared_ptr<State>& state, Continuation continuation) {
    auto queue = state->queue.lock();
    if (!queue) return;
    ServiceTask task;
    task.state_ = state;
    // The posted lambda holds its own ServiceTask, so the state stays alive until the callback has
    // run, even if the provider and the caller have dropped theirs.
    queue->Post(0.0, [task, continuation = std::move(continuation)] { continuation(task); });
}

TaskCompletion::TaskCompletion(const std::shared_ptr<CallbackQueue>& queue) {
    assert(queue);
    task_.state_ = std::make_shared<ServiceTask::State>();
    task_.state_->queue = queue;
}

ServiceTask TaskCompletion::Task() const { return task_; }

void TaskCompletion::Succeed() { Complete(TaskStatus::Succeeded, {}); }
void TaskCompletion::Fail(std::string error) { Complete(TaskStatus::Failed, std::move(error)); }

void TaskCompletion::Complete(TaskStatus status, std::string error) {
    auto& state = task_.state_;
    assert(state->status == TaskStatus::Pending && "task completed twice");
    // Where asserts are compiled out, a second completion ends here and the first result stands.
    if (state->status != TaskStatus::Pending) return;
    // Status and error are set before anything is scheduled, so a continuation reads the final
    // result.
    state->status = status;
    state->error = std::move(error);
    auto continuations = std::move(state->continuations);
    state->continuations.clear();
    for (auto& c : continuations) ServiceTask::Schedule(state, std::move(c));
}

}  // namespace fizz
