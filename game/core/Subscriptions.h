// The subscriptions of one listener, held in one member that ends them all when it is cleared or
// destroyed, so no listener pairs subscribe and unsubscribe by hand or keeps the bus to leave it.
#pragma once

#include <utility>
#include <vector>

#include "game/core/CallbackList.h"

namespace fizz {

// A listener subscribes through its member and clears it where the subscriptions should end:
//
//     void OnEnable() override {
//         if (EventManager* bus = EventManager::Instance())
//             subscriptions_.Add(bus->OnMoneyChanged, this, &Panel::Refresh);
//     }
//     void OnDisable() override { subscriptions_.Clear(); }
//
// Subscriptions made for the listener's whole life need no Clear: the member ends them when the
// listener is destroyed. A list that is gone first is simply skipped. Clearing keeps the storage,
// so a listener enabled again subscribes without allocating.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }

    // `list` is an event of the bus or any CallbackList; `method` may belong to a base of T.
    template <class List, class T, class Method>
    void Add(List& list, T* target, Method method) {
        connections_.push_back(list.Subscribe(target, method));
    }

    template <class List, class H>
    void Add(List& list, H handler) {
        connections_.push_back(list.Subscribe(std::move(handler)));
    }

    // Ends every subscription, in the order they were made.
    void Clear() {
        for (Connection& c : connections_) c.End();
        connections_.clear();
    }

    bool Empty() const { return connections_.empty(); }

private:
    std::vector<Connection> connections_;
};

}  // namespace fizz
