// The pool's start, its requests with the growth of expandable groups, and its releases.
#include "game/shell/PoolingManager.h"

#include <fmt/format.h>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/shell/GameManager.h"

namespace fizz {

PoolingManager* PoolingManager::Instance() { return SingleInstance<PoolingManager>(); }

std::string PoolingManager::ExpandLine(const std::string& layer) {
    return "<color='red'>Expand List</color> -> " + layer;
}

std::string PoolingManager::ReleasedLine(const std::string& layer, int count) {
    return fmt::format("<color='blue'>Released by layer </color> <color='white'>{}</color><color='green'> {}</color>",
                       layer, count);
}

const std::string& PoolingManager::LayerNameOf(const GameObject& object) const {
    return runtime().config().LayerName(object.layer);
}

GameObject* PoolingManager::MakeCopy(const PoolObject& group, Transform* parent) {
    const auto count = static_cast<int>(group.goToBePooled.size());
    const Template* t = group.goToBePooled[static_cast<size_t>(runtime().random().Range(0, count))];
    if (!t) return nullptr;
    GameObject* copy = runtime().Instantiate(*t, parent);
    if (!copy) return nullptr;
    copy->SetActive(false);
    listPooledObjects.emplace_back(copy);
    return copy;
}

void PoolingManager::Start() {
    listPooledObjects.clear();
    GameManager* gm = GameManager::Instance();
    Transform* garbage = gm ? gm->Garbage.get() : nullptr;
    for (const PoolObject& group : listObjectsToPool) {
        if (group.goToBePooled.empty()) continue;
        for (int32_t n = 0; n < group.nCount; ++n) {
            // Each slot draws its template at random: a group of 3 templates and a count of 4
            // makes 12 copies, not necessarily 4 of each.
            for (size_t slot = 0; slot < group.goToBePooled.size(); ++slot) MakeCopy(group, garbage);
        }
    }
}

GameObject* PoolingManager::GetPooledObject(const std::string& strLayer, const std::string& strTag) {
    for (const Ref<GameObject>& ref : listPooledObjects) {
        GameObject* o = ref.get();
        if (!o || o->IsDestroying() || o->activeInHierarchy() || LayerNameOf(*o) != strLayer) continue;
        if (strTag.empty() || o->tag == strTag) return o;
    }
    for (const PoolObject& group : listObjectsToPool) {
        if (group.goToBePooled.empty() || group.strLayerName != strLayer || !group.bExpandableList) continue;
        runtime().console().Log(ExpandLine(strLayer));
        // A grown copy stays at the scene root, and its tag is not compared.
        return MakeCopy(group, nullptr);
    }
    return nullptr;
}

void PoolingManager::GiveBack(GameObject& go, bool scaleDown) {
    go.transform().DetachFromParent();
    go.SetActive(false);
    if (scaleDown) go.transform().SetLocalScale(glm::vec3(0.0f));
}

void PoolingManager::ReleasePooledObject(GameObject* go, bool bScaleDown) {
    if (!go) return;
    for (auto it = listPooledObjects.begin(); it != listPooledObjects.end(); ++it) {
        if (it->get() != go) continue;
        Ref<GameObject> keep = *it;
        listPooledObjects.erase(it);
        GiveBack(*go, bScaleDown);
        listPooledObjects.push_back(keep);
        return;
    }
    runtime().console().Log(fmt::format("PoolingManager: \"{}\" is not an object of the pool; it is left as it is", go->name));
}

void PoolingManager::ReleaseAllPooledObjects(const std::string& strLayer) {
    int counter = 0;
    // One pass over the list as it was: what is given back goes to the end in the order it was
    // met, is not met again, and the entries behind it are not skipped.
    std::vector<Ref<GameObject>> kept, released;
    kept.reserve(listPooledObjects.size());
    for (const Ref<GameObject>& ref : listPooledObjects) {
        GameObject* o = ref.get();
        if (!o) continue;  // destroyed: it leaves the list
        const bool give = o->activeInHierarchy() && (strLayer.empty() || LayerNameOf(*o) == strLayer);
        if (!give) {
            kept.push_back(ref);
            continue;
        }
        GiveBack(*o, false);
        if (!strLayer.empty()) ++counter;
        released.push_back(ref);
    }
    kept.insert(kept.end(), released.begin(), released.end());
    listPooledObjects = std::move(kept);
    runtime().console().Log(ReleasedLine(strLayer, counter));
}

void PoolObject::Register(TypeRegistry& registry) {
    registry.Struct<PoolObject>("PoolObject")
        .Field("strObjectGroup", &PoolObject::strObjectGroup)
        .Field("strLayerName", &PoolObject::strLayerName)
        .Field("goToBePooled", &PoolObject::goToBePooled)
        .Field("nCount", &PoolObject::nCount)
        .Field("bExpandableList", &PoolObject::bExpandableList);
}

void PoolingManager::Register(TypeRegistry& registry) {
    registry.Behaviour<PoolingManager>("PoolingManager").Field("listObjectsToPool", &PoolingManager::listObjectsToPool);
}

}  // namespace fizz
