// A scene object: name, tag, layer, active flag, transform and the behaviours attached to it.
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Lifecycle.h"

namespace fizz {

GameObject::GameObject(Scene& scene, std::string objectName)
    : scene_(&scene), transform_(*this), name(std::move(objectName)) {}

GameObject::~GameObject() {
    for (auto& b : behaviours_) b->MarkDead();
}

bool GameObject::IsGone(const Behaviour* b) { return !b->IsAlive(); }

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (!t->gameObject().activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) { scene_->runtime().lifecycle().SetActive(*this, active); }

void GameObject::Destroy() { scene_->runtime().lifecycle().Destroy(*this); }

void GameObject::KeepAcrossLoads() {
    if (transform_.parent()) return;  // only roots can be kept
    if (!Lifecycle::Live(*this)) {
        keepRequested_ = true;
        return;
    }
    Scene& kept = scene_->runtime().keptScene();
    if (scene_ == &kept) return;
    kept.AdoptOwnership(scene_->TakeOwnership(this));
}

// Out of line: reserving needs Behaviour complete, which this header only declares.
void GameObject::ReserveBehaviours(size_t count) { behaviours_.reserve(count); }

void GameObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    scene_->runtime().lifecycle().Attach(*this, std::move(behaviour));
}

}  // namespace fizz
