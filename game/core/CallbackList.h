// Ordered handler lists identified by (target, method), raised over a snapshot. The event bus,
// the stations' callback lists and the upgrade tracks' callback lists all use this one mechanism.
#pragma once

#include <array>
#include <cstring>
#include <functional>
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
template <class... Args>
class Handler {
public:
    Handler() = default;

    // The usual form: a member function bound to its object. The method may be declared in a
    // base class of the target's type (a subclass subscribing a handler of its base).
    template <class T, class C, class R, class = std::enable_if_t<std::is_base_of_v<C, T>>>
    static Handler Of(T* derived, R (C::*method)(Args...)) {
        C* target = derived;  // one identity whichever type the caller holds
        Handler h;
        h.target_ = target;
        h.SetMethodKey(method);
        h.call_ = [target, method](Args... args) { (target->*method)(args...); };
        // The token comes from whichever side is a runtime object (the method may sit in an interface).
        if constexpr (std::is_base_of_v<Object, T>)
            h.life_ = derived->Token();
        else if constexpr (std::is_base_of_v<Object, C>)
            h.life_ = target->Token();
        return h;
    }

    // A free-standing function with an explicit identity: `key` tells apart several handlers of
    // one target (tests, scene bindings that are not member functions).
    static Handler Make(const void* target, int key, std::function<void(Args...)> call) {
        Handler h;
        h.target_ = target;
        h.methodType_ = &kFreeFunctionTag;
        std::memcpy(h.methodBytes_.data(), &key, sizeof key);
        h.call_ = std::move(call);
        return h;
    }

    bool operator==(const Handler& other) const {
        return target_ == other.target_ && methodType_ == other.methodType_ &&
               methodBytes_ == other.methodBytes_;
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    bool TargetAlive() const { return !life_ || life_->alive; }
    void operator()(Args... args) const {
        if (TargetAlive()) call_(args...);
    }
    const void* Target() const { return target_; }

private:
    template <class M>
    void SetMethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(methodBytes_), "member function pointer larger than expected");
        // Member pointers of different classes must not compare equal by their bytes alone.
        static const char typeTag = 0;
        methodType_ = &typeTag;
        std::memcpy(methodBytes_.data(), &method, sizeof(M));
    }

    static constexpr char kFreeFunctionTag = 0;

    const void* target_ = nullptr;
    const void* methodType_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
    std::function<void(Args...)> call_;
    std::shared_ptr<LifeToken> life_;
};

// Subscribing appends; unsubscribing removes the last equal entry (nothing if there is none).
// Both put a new list in place of the old one, so a raise in progress walks the list as it was
// when it began: a handler added during a raise is first called by the next raise, and one
// removed during a raise is still called if it had not been reached.
template <class... Args>
class CallbackList {
public:
    using HandlerType = Handler<Args...>;

    void Subscribe(HandlerType handler) {
        auto next = std::make_shared<std::vector<HandlerType>>(*list_);
        next->push_back(std::move(handler));
        list_ = std::move(next);
    }

    template <class T, class C, class R>
    void Subscribe(T* target, R (C::*method)(Args...)) {
        Subscribe(HandlerType::Of(target, method));
    }

    void Unsubscribe(const HandlerType& handler) {
        const auto& current = *list_;
        for (auto i = current.size(); i-- > 0;) {
            if (current[i] == handler) {
                auto next = std::make_shared<std::vector<HandlerType>>(current);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                list_ = std::move(next);
                return;
            }
        }
    }

    template <class T, class C, class R>
    void Unsubscribe(T* target, R (C::*method)(Args...)) {
        Unsubscribe(HandlerType::Of(target, method));
    }

    // Calls every handler of the snapshot in subscription order with the arguments unchanged.
    void Raise(Args... args) const {
        const std::shared_ptr<const std::vector<HandlerType>> snapshot = list_;
        for (const auto& handler : *snapshot) handler(args...);
    }

    bool Empty() const { return list_->empty(); }
    size_t Count() const { return list_->size(); }
    void Clear() { list_ = std::make_shared<const std::vector<HandlerType>>(); }

private:
    std::shared_ptr<const std::vector<HandlerType>> list_ =
        std::make_shared<const std::vector<HandlerType>>();
};

}  // namespace fizz
