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
}  // namespace

Object::Object()
    : token_(std::make_shared<LifeToken>()), instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() { token_->End(); }

const std::shared_ptr<LifeToken>& TokenOf(const Object* object) { return object->Token(); }
const std::shared_ptr<LifeToken>& TokenOf(const Transform* transform) {
    return transform->gameObject().Token();
}

}  // namespace fizz
