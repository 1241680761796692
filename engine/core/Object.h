// Identity and lifetime of everything the runtime owns (objects, behaviours, assets), and
// references that can tell when what they point at is gone.
#pragma once

#include <cstdint>
#include <memory>

namespace fizz {

// Shared between an object and every reference to it; outlives the object.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    uint64_t InstanceId() const { return instanceId_; }

protected:
    // Called when the runtime destroys the object for good: references read null from now on.
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
    uint64_t instanceId_;
};

class Transform;
const std::shared_ptr<LifeToken>& TokenOf(const Object* object);
const std::shared_ptr<LifeToken>& TokenOf(const Transform* transform);

// A reference to an object, behaviour or transform that reads null once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = TokenOf(target);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace fizz
