// A loaded scene: it owns its objects, data assets, templates and per-scene services.
#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Runtime.h"

namespace fizz {

// Runs once per type, from the static local in TypeSlot, so a type keeps its number for the whole
// process and in every scene. The counter is atomic so that two threads asking for different types
// at once get different numbers.
size_t detail::NextTypeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

namespace {
// Pre-order walk. Returning at an inactive object leaves out its whole subtree, even children that
// are active themselves. The child list is copied after the visit, so children the visitor adds to
// this object are still reached.
void Visit(GameObject& o, const std::function<void(GameObject&)>& visit, bool includeInactive) {
    if (!includeInactive && !o.activeSelf()) return;
    visit(o);
    // A copy: a visitor may reparent or create objects.
    std::vector<Transform*> children = o.transform().children();
    for (Transform* c : children) Visit(c->gameObject(), visit, includeInactive);
}
}  // namespace

Scene::Scene(Runtime& runtime, int buildIndex, std::string name)
    : runtime_(&runtime), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
    // Children first is not needed: objects only point at each other through the transforms,
    // which die with them.
    roots_.clear();
    objects_.clear();
}

// Keeps the rule that objects_[o->sceneSlot_] is o: the slot is read before the push, while the
// size is still the new index. The root list is left to the caller.
void Scene::Own(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
}

GameObject& Scene::CreateObject(const std::string& objectName, Transform* parent) {
    Own(std::make_unique<GameObject>(*this, objectName));
    GameObject& o = *objects_.back();
    if (parent) {
        // Both ends of the link are set directly; SetParent would treat the new object as a root
        // to be taken off the list.
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    } else {
        PushRoot(&o);
    }
    return o;
}

int Scene::RootIndexOf(const GameObject* object) const {
    const std::vector<GameObject*>& list = roots();
    auto it = std::find(list.begin(), list.end(), object);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Walks a copy of the root list, since a visitor may add or remove roots. Roots added meanwhile
// are not visited.
void Scene::ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive) const {
    std::vector<GameObject*> list = roots();
    for (GameObject* r : list) Visit(*r, visit, includeInactive);
}

// Searches the storage, not the hierarchy, so inactive objects are found too. Slots emptied by
// TakeOwnership are null until compacted.
GameObject* Scene::FindByFileId(const std::string& fileId) const {
    for (auto& o : objects_) {
        if (o && o->fileId == fileId && o->IsAlive()) return o.get();
    }
    return nullptr;
}

GameObject* Scene::FindByName(const std::string& objectName) const {
    GameObject* found = nullptr;
    // ForEachObject cannot be stopped early, so the test on found keeps the first match while the
    // walk runs on.
    ForEachObject([&](GameObject& o) {
        if (!found && o.name == objectName) found = &o;
    });
    return found;
}

std::vector<GameObject*> Scene::FindByTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    ForEachObject(
        [&](GameObject& o) {
            if (o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
        },
        false);
    return out;
}

Asset* Scene::FindAsset(const std::string& assetName) const {
    for (auto& a : assets_) {
        if (a->name == assetName) return a.get();
    }
    return nullptr;
}

void Scene::AddAsset(std::unique_ptr<Asset> asset) { assets_.push_back(std::move(asset)); }

const Template* Scene::FindTemplate(const std::string& templateName) const {
    auto it = templates_.find(templateName);
    return it == templates_.end() ? nullptr : it->second.get();
}

const Template& Scene::AddTemplate(Template t) {
    // The key is read from t.name before t is moved from. A second template of the same name
    // replaces the first and destroys it, so references to the old one become invalid.
    auto& slot = templates_[t.name];
    slot = std::make_unique<Template>(std::move(t));
    return *slot;
}

void Scene::AddRoot(GameObject* object) {
    const size_t slot = object->rootSlot_;
    // A slot number counts only if the entry there points back to the object.
    if (slot < roots_.size() && roots_[slot] == object) return;  // listed already
    PushRoot(object);
}

void Scene::PushRoot(GameObject* object) {
    object->rootSlot_ = roots_.size();
    roots_.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
    const size_t slot = object->rootSlot_;
    if (slot >= roots_.size() || roots_[slot] != object) return;  // not listed
    roots_[slot] = nullptr;
    object->rootSlot_ = SIZE_MAX;
    ++rootHoles_;
}

// Shifts the remaining roots down in order and renumbers them. With A, B, C and B removed, the
// list is A, null, C until the next roots() call makes it A, C and gives C slot 1.
void Scene::CloseRootHoles() const {
    size_t kept = 0;
    for (GameObject* r : roots_) {
        if (!r) continue;
        r->rootSlot_ = kept;
        roots_[kept++] = r;
    }
    roots_.resize(kept);
    rootHoles_ = 0;
}

// Moves the subtree out root first, the order AdoptOwnership relies on. The objects' own scene and
// slot fields stay as they were until Own rewrites them.
std::vector<std::unique_ptr<GameObject>> Scene::TakeOwnership(GameObject* root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(*root, subtree);
    if (!root->transform().parent()) RemoveRoot(root);
    std::vector<std::unique_ptr<GameObject>> owned;
    owned.reserve(subtree.size());
    for (GameObject* o : subtree) {
        size_t slot = o->sceneSlot_;
        if (slot >= objects_.size() || objects_[slot].get() != o) continue;
        owned.push_back(std::move(objects_[slot]));
        ++emptySlots_;
    }
    // Compacts only when more than 64 slots and more than half the list are empty: of 200 slots,
    // 100 empty ones stay and the 101st triggers it. Small lists are thus not repacked over and
    // over.
    if (emptySlots_ > 64 && emptySlots_ * 2 > objects_.size()) {
        size_t kept = 0;
        for (auto& o : objects_) {
            if (!o) continue;
            o->sceneSlot_ = kept;
            objects_[kept++] = std::move(o);
        }
        objects_.resize(kept);
        emptySlots_ = 0;
    }
    return owned;
}

void Scene::AdoptOwnership(std::vector<std::unique_ptr<GameObject>> subtree) {
    if (subtree.empty()) return;
    // Taken before the loop, which moves every pointer out of the vector.
    GameObject* root = subtree.front().get();
    for (auto& o : subtree) Own(std::move(o));
    if (!root->transform().parent()) PushRoot(root);
}

void Scene::DiscardUnstarted(GameObject* root) {
    // Unlinked first, or the parent would keep a pointer to a freed transform.
    if (Transform* p = root->transform().parent()) p->RemoveChild(&root->transform());
    root->transform().parent_ = nullptr;
    TakeOwnership(root);  // dropped here
}

}  // namespace fizz
