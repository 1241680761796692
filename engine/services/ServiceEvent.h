// A list of handlers that a service raises (ad loaded, reward received, ...). The services outlive
// scenes, so a behaviour removes its handlers (by the id Add returned) when it is disabled.
#pragma once

#include <cassert>
#include <functional>
#include <utility>
#include <vector>

namespace fizz {

template <typename... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    using Id = int;

    Id Add(Handler handler) {
        assert(handler);
        const Id id = nextId_++;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void Remove(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
        }
    }
    size_t Count() const { return handlers_.size(); }

    // Calls the handlers in the order they were added. A handler may add or remove handlers:
    // those added now wait for the next raise, those removed now are no longer called.
    void Raise(const Args&... args) const {
        if (handlers_.empty()) return;
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot) {
            if (IsSubscribed(id)) handler(args...);
        }
    }

private:
    bool IsSubscribed(Id id) const {
        for (const auto& entry : handlers_) {
            if (entry.first == id) return true;
        }
        return false;
    }

    std::vector<std::pair<Id, Handler>> handlers_;
    Id nextId_ = 1;
};

}  // namespace fizz
