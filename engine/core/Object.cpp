// Identity and lifetime of everything the runtime owns (objects, behaviours, assets), and
// references that can tell when what they point at is gone.
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/GameObject.h"

namespace fizz {

namespace {
// Shared by every runtime in the process: the balance report runs several at once, one a thread,
// and each object's id must still be its own. Relaxed: an id orders nothing else.
std::atomic<uint64_t> nextInstanceId{1};

// A token's counts and flag in one block from the objects' storage, beside the object it outlives;
// given a place, it also writes there the size a token takes.
template <class T>
struct LifeTokenAllocator : StorageAllocator<T> {
    std::size_t* measured = nullptr;
    LifeTokenAllocator() = default;
    explicit LifeTokenAllocator(std::size_t* measure) : measured(measure) {}
    template <class U>
    LifeTokenAllocator(const LifeTokenAllocator<U>& other) : measured(other.measured) {}
    T* allocate(std::size_t n) {
        if (measured) *measured = n * sizeof(T);
        return StorageAllocator<T>::allocate(n);
    }
};
}  // namespace

Object::Object()
    : token_(std::allocate_shared<LifeToken>(LifeTokenAllocator<LifeToken>())),
      instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

std::size_t Object::TokenStorageSize() {
    static const std::size_t size = [] {
        std::size_t measured = 0;
        std::allocate_shared<LifeToken>(LifeTokenAllocator<LifeToken>(&measured));
        return measured;
    }();
    return size;
}

Object::~Object() { token_->End(); }

const std::shared_ptr<LifeToken>& TokenOf(const Object* object) { return object->Token(); }
const std::shared_ptr<LifeToken>& TokenOf(const Transform* transform) {
    return transform->gameObject().Token();
}

}  // namespace fizz
