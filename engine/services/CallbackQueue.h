// The one main-thread queue through which every outside-service provider calls back: work is
// posted with a delay in real seconds and runs from Advance, which the runtime calls once a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace fizz {

class CallbackQueue {
public:
    using Id = uint64_t;

    // Runs `callback` in a later Advance once `delaySeconds` of real time have passed. Work posted
    // while Advance runs waits for the next Advance even when it is already due, so a provider
    // never calls back inside the call that asked it, and a chain of zero delays cannot spin.
    // `owner` tags the work so a provider that goes away can drop what it posted.
    Id Post(double delaySeconds, std::function<void()> callback, const void* owner = nullptr);
    // True when the work was still waiting and will now never run.
    bool Cancel(Id id);
    void CancelOwnedBy(const void* owner);

    void Advance(double realDeltaSeconds);

    // Real seconds advanced so far.
    double Now() const { return now_; }
    size_t Pending() const { return items_.size(); }
    bool IsAdvancing() const { return advancing_; }

private:
    struct Item {
        double due = 0.0;
        Id id = 0;
        std::function<void()> callback;
        const void* owner = nullptr;
    };
    // Ordered by due time, then by posting order. A handful wait at a time, so a sorted list
    // costs less than a tree, and once it has grown to its largest, posting allocates nothing
    // (a provider retrying a load every minute while offline must not allocate in its frames).
    std::vector<Item> items_;
    double now_ = 0.0;
    Id nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace fizz
