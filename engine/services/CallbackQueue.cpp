// Posting, cancelling and running the services' delayed main-thread callbacks.
#include "engine/services/CallbackQueue.h"

#include <cassert>
#include <cmath>
#include <iterator>

namespace fizz {

CallbackQueue::Id CallbackQueue::Post(double delaySeconds, std::function<void()> callback,
                                      const void* owner) {
    assert(callback);
    // A broken delay runs as soon as possible rather than never; an infinite one never runs.
    if (std::isnan(delaySeconds) || delaySeconds < 0.0) delaySeconds = 0.0;
    const Id id = nextId_++;
    items_.emplace(std::make_pair(now_ + delaySeconds, id), Item{std::move(callback), owner});
    return id;
}

bool CallbackQueue::Cancel(Id id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->first.second == id) {
            items_.erase(it);
            return true;
        }
    }
    return false;
}

void CallbackQueue::CancelOwnedBy(const void* owner) {
    assert(owner);
    for (auto it = items_.begin(); it != items_.end();) {
        it = it->second.owner == owner ? items_.erase(it) : std::next(it);
    }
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
        auto first = items_.begin();
        if (first->first.first > now_ || first->first.second >= boundary) break;
        auto node = items_.extract(first);
        node.mapped().callback();
    }
    advancing_ = false;
}

}  // namespace fizz
