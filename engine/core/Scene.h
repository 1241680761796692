// A loaded scene: it owns its objects, data assets, templates and per-scene services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace fizz {

class Runtime;

namespace detail {
// A small number per type, handed out on first use: where the type's service or single instance
// sits in a plain array, so finding it costs an index, not a lookup by type name.
size_t NextTypeSlot();
template <class T>
size_t TypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
}
}  // namespace detail

// Something a scene holds once (the navigation surface, the colliders, ...), made on first use.
class SceneService {
public:
    virtual ~SceneService() = default;
};

class Scene {
public:
    Scene(Runtime& runtime, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return *runtime_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    std::string file;  // the scene file it was loaded from

    // A new active root (or child of parent). On a live scene its behaviours' hooks run as they attach.
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    const std::vector<GameObject*>& roots() const {
        if (rootHoles_ > 0) CloseRootHoles();
        return roots_;
    }
    int RootIndexOf(const GameObject* object) const;
    // Every object, parents before children, in file order.
    void ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive = true) const;
    GameObject* FindByFileId(const std::string& fileId) const;
    GameObject* FindByName(const std::string& name) const;
    std::vector<GameObject*> FindByTag(const std::string& tag) const;  // active objects only

    // The first in file order (parents before children); stops there.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots()) {
            if (T* t = FindInSubtree<T>(*r, includeInactive)) return t;
        }
        return nullptr;
    }
    // Every one in file order (parents before children). One walk that skips inactive subtrees:
    // a scene of thousands of objects is asked this by tools many times a minute.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : roots()) CollectInSubtree<T>(*r, includeInactive, out);
        return out;
    }

    // Data assets and templates, by name.
    Asset* FindAsset(const std::string& name) const;
    void AddAsset(std::unique_ptr<Asset> asset);
    const Template* FindTemplate(const std::string& name) const;
    const Template& AddTemplate(Template t);

    template <class T>
    T& Service() {
        const size_t slot = detail::TypeSlot<T>();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T&>(*serviceSlots_[slot]);
        // The map owns them (and ends them in the order it always has); the slots only find them.
        auto& owned = services_[std::type_index(typeid(T))];
        if (!owned) owned = std::make_unique<T>(*this);
        if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = owned.get();
        return static_cast<T&>(*owned);
    }
    template <class T>
    T* FindService() const {
        const size_t slot = detail::TypeSlot<T>();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T*>(serviceSlots_[slot]);
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Removes an object built but never hooked (a template copy that failed to load).
    void DiscardUnstarted(GameObject* root);

    // True once the scene's load hooks have run; objects made before that wait for them.
    bool isLive() const { return live_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    friend class Lifecycle;

    template <class T>
    static T* FindInSubtree(GameObject& o, bool includeInactive) {
        if (!includeInactive && !o.activeSelf()) return nullptr;
        if (T* t = o.GetComponent<T>()) return t;
        for (Transform* c : o.transform().children()) {
            if (T* t = FindInSubtree<T>(c->gameObject(), includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    static void CollectInSubtree(GameObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeSelf()) return;
        for (auto& b : o.behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get()); t && !GameObject::IsGone(b.get())) out.push_back(t);
        }
        for (Transform* c : o.transform().children()) CollectInSubtree<T>(c->gameObject(), includeInactive, out);
    }
    void AddRoot(GameObject* object);
    void Own(std::unique_ptr<GameObject> object);
    void PushRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    void CloseRootHoles() const;
    // A root and its subtree, root first.
    std::vector<std::unique_ptr<GameObject>> TakeOwnership(GameObject* root);
    void AdoptOwnership(std::vector<std::unique_ptr<GameObject>> subtree);

    Runtime* runtime_;
    int buildIndex_;
    std::string name_;
    bool live_ = false;
    int constructing_ = 0;  // while > 0, objects being built wait for their hooks
    // In the order they were made or moved in; a removed one leaves an empty slot (each object
    // knows its slot), so taking a subtree out costs its size, and the gaps close up in one pass
    // once they are half the list.
    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t emptySlots_ = 0;
    // A removed root leaves a hole (each root knows its slot), closed in one pass before the list
    // is next read: an unload removes thousands of roots one after another, and closing the gap
    // at each would cost the whole list every time.
    mutable std::vector<GameObject*> roots_;
    mutable size_t rootHoles_ = 0;
    std::vector<std::unique_ptr<Asset>> assets_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::map<std::type_index, std::unique_ptr<SceneService>> services_;
    std::vector<SceneService*> serviceSlots_;
};

}  // namespace fizz
