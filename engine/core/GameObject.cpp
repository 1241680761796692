#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneHooks.h"

namespace fizz {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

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

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    OnHierarchyActiveChanged(was);
}

void GameObject::OnHierarchyActiveChanged(bool wasActiveInHierarchy) {
    if (!SceneHooks::Live(*this)) return;
    bool now = activeInHierarchy();
    if (now && !wasActiveInHierarchy) SceneHooks::ActivateSubtree(*this);
    else if (!now && wasActiveInHierarchy) SceneHooks::DeactivateSubtree(*this);
}

void GameObject::Destroy() {
    if (destroying_ || !IsAlive()) return;
    destroying_ = true;
    scene_->runtime().QueueDestroy(*this);
}

void GameObject::KeepAcrossLoads() {
    if (transform_.parent()) return;  // only roots can be kept
    Scene& kept = scene_->runtime().keptScene();
    if (scene_ == &kept) return;
    kept.AdoptOwnership(scene_->TakeOwnership(this));
}

void GameObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->gameObject_ = this;
    behaviours_.push_back(std::move(behaviour));
    if (SceneHooks::Live(*this) && activeInHierarchy()) {
        SceneHooks::Create(*b);
        SceneHooks::Enable(*b);
    }
}

}  // namespace fizz
