// Where an object is: local position, rotation and scale under a parent, and the world values
// derived from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace fizz {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values, relative to the parent (or the world for a root).
    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) { Assign(localPosition_, p); }
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q) { Assign(localRotation_, glm::normalize(q)); }
    glm::vec3 localEulerAngles() const;  // degrees
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) { Assign(localScale_, s); }

    // World values.
    glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 eulerAngles() const;  // degrees
    void SetEulerAngles(glm::vec3 degrees);
    // The rotation SetEulerAngles makes of these angles: a caller that sets the same angles
    // every frame turns them into a rotation once.
    static glm::quat RotationFromEuler(glm::vec3 degrees);
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorldMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 forward() const;  // +Z of the object in world space
    glm::vec3 right() const;
    glm::vec3 up() const;
    void LookAt(glm::vec3 worldTarget);  // turns +Z towards the target, keeping world up

    // Hierarchy. Reparenting keeps the world position, rotation and scale when asked to; under a
    // parent of another scene the subtree moves to that scene. A root stays in its own scene.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool keepWorld = true);
    void DetachFromParent() { SetParent(nullptr, true); }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for this many children, for a builder that knows how many will come (a template copy).
    void ReserveChildren(size_t count) { children_.reserve(count); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    Transform* Find(const std::string& childName) const;  // direct children by name
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;

    // Moves on whenever the world values may have changed (this transform's own or one above it
    // moved, turned, scaled or was reparented). A reader that kept the world matrix together with
    // this number knows the matrix still holds while the number is the same, without comparing
    // the values up the parent chain (the client's merged scenery checks hundreds every frame).
    uint64_t worldVersion() const { return worldVersion_; }
    // The same number, once the world values are current enough for any later change to move it
    // on (a transform whose values were never asked for keeps its number through changes). A
    // reader that keeps a world value read now together with this number knows the value still
    // holds while the number is the same: a customer facing a station's spot every frame reads
    // the spot's number rather than the spot and its parents.
    uint64_t SettledWorldVersion() const {
        if (worldDirty_ && turnDirty_) RefreshTurn();
        return worldVersion_;
    }

private:
    friend class Scene;
    friend class Lifecycle;
    void RemoveChild(Transform* child);
    // The world values are kept from the last time they were asked for, and rebuilt only after a
    // local value of this transform or of one above it changed, so agents deep in a room do not
    // rebuild the whole parent chain on every call. A dirty transform's subtree is all dirty, so
    // marking stops at the first transform that already is. The world rotation and scale have a
    // flag of their own: an agent that turns towards where it walks asks for its rotation every
    // frame after moving, and that needs no matrix.
    void MarkWorldDirty() {
        if (!worldDirty_ || !turnDirty_) MarkSubtreeDirty(NextWorldVersion());
    }
    void MarkSubtreeDirty(uint64_t version);
    static uint64_t NextWorldVersion();
    void RefreshTurn() const;
    // Setting a local value to exactly what it holds (bit for bit) keeps the world values: agents
    // standing still and labels pinned above them set the same values every frame.
    template <class V>
    void Assign(V& local, const V& value) {
        if (std::memcmp(&local, &value, sizeof(V)) == 0) return;
        local = value;
        MarkWorldDirty();
    }
    void RefreshWorld() const;


    // In the order a frame reads them: the owner and parent (a walk up the parents), the local
    // values and flags, the world values; the children and the inverse come last.
    GameObject* owner_;
    Transform* parent_ = nullptr;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable bool worldDirty_ = true;  // world_ (and, when set, worldRotation_ and worldScale_ too)
    mutable bool turnDirty_ = true;   // worldRotation_ and worldScale_
    // worldInverse_: marked with the others, and only ever made from a world matrix that is up to
    // date, so it is never kept while the matrix is dirty. Agents under a room set their world
    // position every frame, and each set goes through the room's inverse.
    mutable bool inverseDirty_ = true;
    // Every child is dirty (world and turn): marking this subtree dirty again need not visit them.
    // A walking agent is marked every frame, and its children are read only now and then. Cleared
    // when a child refreshes; a child added is dirty already.
    mutable bool childrenDirty_ = false;
    uint64_t worldVersion_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    std::vector<Transform*> children_;
    mutable glm::mat4 worldInverse_{1.0f};
};

}  // namespace fizz
