// A scene object: name, tag, layer, active flag, transform and the behaviours attached to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace fizz {

class Behaviour;
class Scene;

// Its blocks from the objects' storage (see ObjectStorage), as the object's own.
using BehaviourList = std::vector<std::unique_ptr<Behaviour>, StorageAllocator<std::unique_ptr<Behaviour>>>;

class GameObject final : public Object {
    // First, next to each other: what a frame reads of an object (its scene, whether it is
    // active, where it is), so that a walk up the parents reads a cache line or two per level.
    Scene* scene_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool keepRequested_ = false;  // kept once the scene is live
    Transform transform_;

public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag;
    int layer = 0;
    std::string fileId;  // the id it had in its scene file, for messages and tools

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activation runs the hooks of the subtree at once: created (first time) and enabled when it
    // becomes active in the hierarchy, disabled (and routines ended) when it stops being.
    void SetActive(bool active);

    // Deferred to the end of the frame; references read null from then on.
    void Destroy();
    bool IsDestroying() const { return destroying_; }

    // Kept across scene loads (moved to the runtime's kept objects); roots only. Asked while its
    // scene is still being built, it happens once the scene is live.
    void KeepAcrossLoads();

    const BehaviourList& behaviours() const { return behaviours_; }

    template <class T>
    T* GetComponent() const {
        for (auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get()); t && !IsGone(b.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get()); t && !IsGone(b.get())) out.push_back(t);
        }
        return out;
    }
    // Depth first, this object first. As in Unity, objects inactive in the hierarchy (this one
    // included) are skipped unless asked for; a disabled behaviour on an active object is found.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Attaches a new behaviour; on an object already live in its scene its hooks run as for a
    // freshly made object (created and enabled at once when active, started before its first frame).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    void Attach(std::unique_ptr<Behaviour> behaviour);
    // Room for this many behaviours, for a builder that knows how many will come (a template copy).
    void ReserveBehaviours(size_t count);

private:
    friend class Scene;
    friend class Lifecycle;  // the active, destroying and keep flags and the behaviour list
    static bool IsGone(const Behaviour* b);

    size_t sceneSlot_ = 0;  // where its scene keeps it
    size_t rootSlot_ = SIZE_MAX;  // where its scene lists it while it is a root
    BehaviourList behaviours_;
};

// The object and everything under it, parents before children, appended to `out` (a vector of
// GameObject* or of Ref<GameObject>).
template <class Out>
void CollectSubtree(GameObject& root, Out& out) {
    out.emplace_back(&root);
    for (Transform* c : root.transform().children()) CollectSubtree(c->gameObject(), out);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children()) {
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children()) {
        for (T* t : c->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* p = &transform_; p; p = p->parent()) {
        if (T* t = p->gameObject().GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace fizz
