// Identity and lifetime of everything the runtime owns (objects, behaviours, assets), and
// references that can tell when what they point at is gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/core/ObjectStorage.h"

namespace fizz {

// Shared between an object and every reference to it; outlives the object.
struct LifeToken {
    bool alive = true;  // written only through End()

    void End() {
        if (!alive) return;
        alive = false;
        ended.fetch_add(1, std::memory_order_relaxed);
    }
    // Lives ended so far in the process, in every runtime. A reference that saw its target alive
    // when this stood where it stands now knows the target is still alive without reading the
    // token. Relaxed: an object and the references to it are used by one thread at a time, and
    // whatever hands a runtime to another thread orders the count along with everything else.
    static inline std::atomic<uint64_t> ended{0};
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

    // Every object and its token take their block from ObjectStorage, where a load frame can have
    // them made ahead for a later frame that makes many at once (a stand's pool of customers).
    static void* operator new(std::size_t size) { return ObjectStorage::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { ObjectStorage::Free(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::align_val_t align) noexcept { ::operator delete(block, align); }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
    // The storage one token takes, for reserving blocks ahead (ObjectStorage::Reserve).
    static std::size_t TokenStorageSize();

protected:
    // Called when the runtime destroys the object for good: references read null from now on.
    void MarkDead() { token_->End(); }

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

    T* get() const {
        if (seen_ == LifeToken::ended.load(std::memory_order_relaxed)) return ptr_;
        return Recheck();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    // The token sits on a line of its own, and a frame checks hundreds of references: one that
    // found its target alive reads the token again only once some life has ended since. In a
    // steady frame none does (pools deactivate their objects rather than destroy them), so the
    // check reads the reference alone. Once the target is found gone the pointer is dropped.
    T* Recheck() const {
        const uint64_t now = LifeToken::ended.load(std::memory_order_relaxed);
        if (!token_ || !token_->alive) ptr_ = nullptr;
        seen_ = now;
        return ptr_;
    }

    mutable T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
    // The count of ended lives when the target was last seen alive; a new reference checks first.
    mutable uint64_t seen_ = UINT64_MAX;
};

}  // namespace fizz
