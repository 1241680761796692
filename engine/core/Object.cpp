// Identity and lifetime of everything the runtime owns (objects, behaviours, assets), and
// references that can tell when what they point at is gone.
#include "engine/core/Object.h"

#include "engine/core/GameObject.h"

namespace fizz {

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : token_(std::make_shared<LifeToken>()), instanceId_(nextInstanceId++) {}

Object::~Object() { token_->alive = false; }

const std::shared_ptr<LifeToken>& TokenOf(const Object* object) { return object->Token(); }
const std::shared_ptr<LifeToken>& TokenOf(const Transform* transform) {
    return transform->gameObject().Token();
}

}  // namespace fizz
