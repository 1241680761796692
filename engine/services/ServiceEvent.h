// A list of handlers that a service raises (ad loaded, reward received, ...). The services outlive
// scenes, so a behaviour removes its handlers (by the id Add returned) when it is disabled.
#pragma once

#include <cassert>
#include <functional>
#include <utility>
#include <vector>

namespace fizz {

// A raise calls the handlers there were when it began, in the order they were added. A handler
// may add or remove handlers: those added now wait for the next raise (they are kept aside until
// the outermost raise ends, so the list a raise walks never moves), and those removed now are no
// longer called (they are only marked until then, as one of them may be the handler running).
// So once the list has grown to its largest, raising allocates nothing.
template <typename... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    using Id = int;

    Id Add(Handler handler) {
        assert(handler);
        const Id id = nextId_++;
        (raising_ > 0 ? added_ : handlers_).push_back(Entry{id, std::move(handler), false});
        return id;
    }
    void Remove(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->id != id || it->removed) continue;
            if (raising_ > 0) {
                it->removed = true;
                ++removed_;
            } else {
                handlers_.erase(it);
            }
            return;
        }
        for (auto it = added_.begin(); it != added_.end(); ++it) {
            if (it->id == id) {
                added_.erase(it);
                return;
            }
        }
    }
    size_t Count() const { return handlers_.size() - removed_ + added_.size(); }

    void Raise(const Args&... args) const {
        if (handlers_.empty()) return;
        RaiseScope scope(*this);
        const size_t end = handlers_.size();
        for (size_t i = 0; i < end; ++i) {
            if (!handlers_[i].removed) handlers_[i].handler(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Handler handler;
        bool removed;
    };

    // Ends a raise even when a handler throws; the outermost one tidies the list.
    struct RaiseScope {
        const ServiceEvent& event;
        explicit RaiseScope(const ServiceEvent& e) : event(e) { ++event.raising_; }
        ~RaiseScope() {
            if (--event.raising_ == 0) event.Tidy();
        }
    };

    void Tidy() const {
        if (removed_ > 0) {
            size_t kept = 0;
            for (size_t i = 0; i < handlers_.size(); ++i)
                if (!handlers_[i].removed) handlers_[kept++] = std::move(handlers_[i]);
            handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(kept), handlers_.end());
            removed_ = 0;
        }
        for (Entry& e : added_) handlers_.push_back(std::move(e));
        added_.clear();
    }

    // Raise is const to its callers (raising changes no subscription); its bookkeeping is not.
    mutable std::vector<Entry> handlers_;
    mutable std::vector<Entry> added_;
    mutable size_t removed_ = 0;
    mutable int raising_ = 0;
    Id nextId_ = 1;
};

}  // namespace fizz
