// Ordered handler lists identified by (target, method), raised over a snapshot. The event bus,
// the stations' callback lists and the upgrade tracks' callback lists all use this one mechanism.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace fizz {

// A handler: the function to call plus its identity, the pair (target object, method).
// Two handlers made from the same method on the same object are equal, whatever they capture.
// A handler on a runtime object (a behaviour, an asset) is skipped once that object is destroyed,
// even when the object never unsubscribed or went during the raise that is calling it.
// A member handler holds no heap memory of its own (the method is kept by its bytes and called
// through a function made for its type), so subscribing one allocates nothing.
template <class... Args>
class Handler {
public:
    Handler() = default;

    // The usual form: a member function bound to its object. The method may be declared in a
    // base class of the target's type (a subclass subscribing a handler of its base).
    template <class T, class C, class R, class = std::enable_if_t<std::is_base_of_v<C, T>>>
    static Handler Of(T* derived, R (C::*method)(Args...)) {
        using Method = R (C::*)(Args...);
        static_assert(sizeof(Method) <= sizeof(methodBytes_), "member function pointer larger than expected");
        C* target = derived;  // one identity whichever type the caller holds
        Handler h;
        h.target_ = target;
        h.methodType_ = &TypeTag<Method>::tag;  // member pointers of different classes differ by type too
        std::memcpy(h.methodBytes_.data(), &method, sizeof(Method));
        h.invoke_ = &InvokeMethod<C, Method>;
        // The token comes from whichever side is a runtime object (the method may sit in an interface).
        if constexpr (std::is_base_of_v<Object, T>)
            h.life_ = derived->Token();
        else if constexpr (std::is_base_of_v<Object, C>)
            h.life_ = target->Token();
        return h;
    }

    // A free-standing function with an explicit identity: `key` tells apart several handlers of
    // one target (tests, scene bindings that are not member functions). The function is kept on
    // the heap once, so copies of the handler share it.
    static Handler Make(const void* target, int key, std::function<void(Args...)> call) {
        Handler h;
        h.target_ = target;
        h.methodType_ = &TypeTag<void>::tag;
        std::memcpy(h.methodBytes_.data(), &key, sizeof key);
        if (call) {
            h.function_ = std::make_shared<const std::function<void(Args...)>>(std::move(call));
            h.invoke_ = &InvokeFunction;
        }
        return h;
    }

    bool operator==(const Handler& other) const {
        return target_ == other.target_ && methodType_ == other.methodType_ &&
               methodBytes_ == other.methodBytes_;
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    bool TargetAlive() const { return !life_ || life_->alive; }
    // Reads what it needs before the call and nothing after, so the handler itself may move
    // (its list growing) while the call runs.
    void operator()(Args... args) const {
        if (invoke_ && TargetAlive()) invoke_(*this, args...);
    }
    const void* Target() const { return target_; }

private:
    template <class M>
    struct TypeTag {
        static constexpr char tag = 0;
    };

    template <class C, class M>
    static void InvokeMethod(const Handler& h, Args... args) {
        M method;
        std::memcpy(&method, h.methodBytes_.data(), sizeof(M));
        C* target = static_cast<C*>(const_cast<void*>(h.target_));
        (target->*method)(args...);
    }

    static void InvokeFunction(const Handler& h, Args... args) {
        const std::function<void(Args...)>& call = *h.function_;  // on the heap: stays put
        call(args...);
    }

    const void* target_ = nullptr;
    const void* methodType_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
    void (*invoke_)(const Handler&, Args...) = nullptr;
    std::shared_ptr<const std::function<void(Args...)>> function_;
    std::shared_ptr<LifeToken> life_;
};

namespace detail {
// What a subscription needs of its list, whatever the list's arguments.
class HandlerListCore {
public:
    virtual ~HandlerListCore() = default;
    virtual void RemoveEntry(uint64_t id) = 0;
};
}  // namespace detail

// One entry of one list, as Subscribe returned it. Ending it removes exactly that entry; it is
// harmless when the entry or the whole list is already gone. It ends nothing by itself: hold it
// in a Subscriptions member (game/core/Subscriptions.h).
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::HandlerListCore> list, uint64_t id) : list_(std::move(list)), id_(id) {}

    void End() {
        if (std::shared_ptr<detail::HandlerListCore> list = list_.lock()) list->RemoveEntry(id_);
        list_.reset();
    }

private:
    std::weak_ptr<detail::HandlerListCore> list_;
    uint64_t id_ = 0;
};

// Subscribing appends; unsubscribing removes the last equal entry (nothing if there is none).
// A raise walks the list as it was when it began: a handler added during a raise is first called
// by the next raise, and one removed during a raise is still called if it had not been reached.
// That snapshot costs no copy: entries only ever append during a raise, removal then marks an
// entry with the moment it went, and marked entries are erased when the outermost raise ends.
// So once the list has grown to its largest size, subscribing, unsubscribing and raising
// allocate nothing. The entries live in a shared core that a raise holds, so the list may be
// destroyed by one of its own handlers.
template <class... Args>
class CallbackList {
public:
    using HandlerType = Handler<Args...>;

    CallbackList() : core_(std::make_shared<Core>()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    Connection Subscribe(HandlerType handler) {
        return Connection(core_, core_->Append(std::move(handler)));
    }

    template <class T, class C, class R>
    Connection Subscribe(T* target, R (C::*method)(Args...)) {
        return Subscribe(HandlerType::Of(target, method));
    }

    void Unsubscribe(const HandlerType& handler) { core_->RemoveLastEqual(handler); }

    template <class T, class C, class R>
    void Unsubscribe(T* target, R (C::*method)(Args...)) {
        Unsubscribe(HandlerType::Of(target, method));
    }

    // Calls every handler of the snapshot in subscription order with the arguments unchanged.
    void Raise(Args... args) const {
        const std::shared_ptr<Core> core = core_;  // outlives this list if a handler destroys it
        core->Raise(args...);
    }

    bool Empty() const { return core_->live == 0; }
    size_t Count() const { return core_->live; }
    void Clear() { core_->RemoveAll(); }

private:
    static constexpr uint64_t kLive = std::numeric_limits<uint64_t>::max();

    struct Entry {
        HandlerType handler;
        uint64_t id;
        uint64_t removedAt;  // the removal count when it went, kLive while subscribed
    };

    struct Core final : detail::HandlerListCore {
        std::vector<Entry> entries;
        size_t live = 0;
        uint64_t nextId = 1;
        uint64_t removals = 0;  // counts removals made during raises
        int raising = 0;        // raises in progress (handlers may raise again)

        uint64_t Append(HandlerType handler) {
            const uint64_t id = nextId++;
            entries.push_back(Entry{std::move(handler), id, kLive});
            ++live;
            return id;
        }

        void Remove(size_t i) {
            --live;
            if (raising > 0)
                entries[i].removedAt = ++removals;  // a raise in progress may still have to call it
            else
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }

        void RemoveEntry(uint64_t id) override {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].id == id) {
                    if (entries[i].removedAt == kLive) Remove(i);
                    return;
                }
            }
        }

        void RemoveLastEqual(const HandlerType& handler) {
            for (size_t i = entries.size(); i-- > 0;) {
                if (entries[i].removedAt == kLive && entries[i].handler == handler) {
                    Remove(i);
                    return;
                }
            }
        }

        void RemoveAll() {
            for (size_t i = entries.size(); i-- > 0;)
                if (entries[i].removedAt == kLive) Remove(i);
        }

        void Raise(Args... args) {
            // The snapshot: the entries there are now, minus those removed before now.
            const size_t end = entries.size();
            const uint64_t begun = removals;
            RaiseScope scope(*this);
            for (size_t i = 0; i < end; ++i) {
                const Entry& e = entries[i];
                if (e.removedAt > begun) e.handler(args...);
            }
        }

        // Ends a raise even when a handler throws; the outermost one erases what was removed.
        struct RaiseScope {
            Core& core;
            explicit RaiseScope(Core& c) : core(c) { ++core.raising; }
            ~RaiseScope() {
                if (--core.raising == 0 && core.live != core.entries.size()) core.EraseRemoved();
            }
        };

        void EraseRemoved() {
            size_t kept = 0;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].removedAt == kLive) entries[kept++] = std::move(entries[i]);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
        }
    };

    std::shared_ptr<Core> core_;
};

}  // namespace fizz
