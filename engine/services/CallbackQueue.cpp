// Posting, cancelling and running the services' delayed main-thread callbacks.
#include "engine/services/CallbackQueue.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fizz {

CallbackQueue::Id CallbackQueue::Post(double delaySeconds, std::function<void()> callback,
                                      const void* owner) {
    assert(callback);
    // A broken delay runs as soon as possible rather than never; an infinite one never runs.
    if (std::isnan(delaySeconds) || delaySeconds < 0.0) delaySeconds = 0.0;
    const Id id = nextId_++;
    const double due = now_ + delaySeconds;
    // After every item due at the same time or earlier: those were all posted before this one.
    const auto at = std::upper_bound(items_.begin(), items_.end(), due,
                                     [](double d, const Item& item) { return d < item.due; });
    items_.insert(at, Item{due, id, std::move(callback), owner});
    return id;
}

bool CallbackQueue::Cancel(Id id) {
    const auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& item) { return item.id == id; });
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

void CallbackQueue::CancelOwnedBy(const void* owner) {
    assert(owner);
    items_.erase(std::remove_if(items_.begin(), items_.end(), [owner](const Item& item) { return item.owner == owner; }),
                 items_.end());
}

void CallbackQueue::Advance(double realDeltaSeconds) {
    assert(realDeltaSeconds >= 0.0);
    assert(!advancing_ && "Advance called from inside a callback");
    advancing_ = true;
    if (realDeltaSeconds > 0.0 && std::isfinite(realDeltaSeconds)) now_ += realDeltaSeconds;
    // Anything posted from here on has an id at or above the boundary; it also sorts after every
    // item that is already due, so the first entry decides when to stop.
    const Id boundary = nextId_;
    while (!items_.empty()) {
        Item& first = items_.front();
        if (first.due > now_ || first.id >= boundary) break;
        // Out of the list before it runs: the callback may post, cancel or end its provider.
        std::function<void()> callback = std::move(first.callback);
        items_.erase(items_.begin());
        callback();
    }
    advancing_ = false;
}

}  // namespace fizz
