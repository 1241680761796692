// Where an object is: local position, rotation and scale under a parent, and the world values
// derived from them.
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/MatrixMath.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace fizz {

namespace {
glm::quat FromEulerDegrees(glm::vec3 degrees) {
    // Rotation order Z, then X, then Y (about world axes), as scene designers expect from yaw/pitch/roll.
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 359.9999f) d = 0.0f;
    return d;
}

glm::vec3 ToEulerDegrees(glm::quat q) {
    // Inverse of FromEulerDegrees (Y * X * Z).
    glm::mat3 m = glm::mat3_cast(q);
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // atan2 rather than asin: asin loses a fiftieth of a degree next to straight up or down.
    float x = std::atan2(sx, std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]));
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}
}  // namespace

glm::vec3 Transform::localEulerAngles() const { return ToEulerDegrees(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { Assign(localRotation_, FromEulerDegrees(degrees)); }

// One count per thread: each runtime (the balance report runs several at once) keeps to its own.
uint64_t Transform::NextWorldVersion() {
    thread_local uint64_t lastVersion = 0;
    return ++lastVersion;
}

void Transform::MarkSubtreeDirty(uint64_t version) {
    worldDirty_ = true;
    turnDirty_ = true;
    inverseDirty_ = true;
    worldVersion_ = version;
    if (childrenDirty_) return;
    for (Transform* c : children_) {
        if (!c->worldDirty_ || !c->turnDirty_) c->MarkSubtreeDirty(version);
    }
    childrenDirty_ = true;
}

// The same products as RefreshWorld makes, so either way the values are the same.
void Transform::RefreshTurn() const {
    if (parent_) {
        parent_->childrenDirty_ = false;
        if (parent_->turnDirty_) parent_->RefreshTurn();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    turnDirty_ = false;
}

// The same products in the same order as building them up the chain each time, so the values
// are exactly those.
void Transform::RefreshWorld() const {
    // Walking agents rebuild theirs every frame (and every label or bubble over them reads it).
    glm::mat4 local = ProductLikeGlm(ProductLikeGlm(glm::translate(glm::mat4(1.0f), localPosition_),
                                                    glm::mat4_cast(localRotation_)),
                                     glm::scale(glm::mat4(1.0f), localScale_));
    if (parent_) {
        parent_->childrenDirty_ = false;
        if (parent_->worldDirty_) parent_->RefreshWorld();
        world_ = ProductLikeGlm(parent_->world_, local);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
    turnDirty_ = false;
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (worldDirty_) RefreshWorld();
    return world_;
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(glm::vec3 world) {
    Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    if (turnDirty_) RefreshTurn();
    return worldRotation_;
}

void Transform::SetRotation(glm::quat world) {
    Assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world));
}

glm::vec3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEulerDegrees(degrees)); }
glm::quat Transform::RotationFromEuler(glm::vec3 degrees) { return FromEulerDegrees(degrees); }

glm::vec3 Transform::lossyScale() const {
    if (turnDirty_) RefreshTurn();
    return worldScale_;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    if (worldDirty_) RefreshWorld();
    return glm::vec3(ApplyLikeGlm(world_, glm::vec4(local, 1.0f)));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        inverseDirty_ = false;
    }
    return glm::vec3(ApplyLikeGlm(worldInverse_, glm::vec4(world, 1.0f)));
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::LookAt(glm::vec3 worldTarget) {
    glm::vec3 dir = worldTarget - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up(0, 1, 0);
    if (std::fabs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH turns +Z towards dir.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) return;  // refuses to make a cycle
    }
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    if (parent_) parent_->RemoveChild(this);
    else owner_->scene().RemoveRoot(owner_);
    parent_ = newParent;
    MarkWorldDirty();
    // Under a parent of another scene (the kept objects, say) the subtree moves to that scene, so
    // it lives and dies with its parent.
    if (Scene* to = parent_ ? &parent_->owner_->scene() : nullptr; to && to != &owner_->scene())
        to->AdoptOwnership(owner_->scene().TakeOwnership(owner_));
    if (parent_) parent_->children_.push_back(this);
    else owner_->scene().AddRoot(owner_);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                ps.z != 0 ? worldScale.z / ps.z : 0);
        MarkWorldDirty();
    }
    owner_->scene().runtime().lifecycle().HierarchyActiveChanged(*owner_, wasActive);
}

void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_) {
        if (c->owner_->name == childName) return c;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
    if (!list) return owner_->scene().RootIndexOf(owner_);
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

}  // namespace fizz
