// A general pool of inactive scene objects, grouped by layer name and optionally by tag: copies
// made up front from the designer's groups, taken by activity, given back one by one or all at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace fizz {

class TypeRegistry;

// One designer group of the pool.
struct PoolObject {
    static void Register(TypeRegistry& registry);

    std::string strObjectGroup;  // for the designer only
    std::string strLayerName;    // the layer whose requests this group serves when the pool grows
    std::vector<const Template*> goToBePooled;
    int32_t nCount = 0;  // copies per template slot made at start
    bool bExpandableList = false;
};

class PoolingManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static PoolingManager* Instance();

    std::vector<PoolObject> listObjectsToPool;
    // Every copy made, taken or free: the pool tells them apart only by their activity.
    std::vector<Ref<GameObject>> listPooledObjects;

    // A free copy of the layer (and of the tag, when one is given), else a new copy of the first
    // expandable group of that layer, else null. Returned inactive: the caller activates it.
    GameObject* GetPooledObject(const std::string& strLayer, const std::string& strTag = "");
    // Detaches `go` to the scene root, deactivates it (at scale zero with bScaleDown) and puts it
    // at the end of the list, so the copy free longest is handed out first. An object that is not
    // the pool's is left alone, with a console line.
    void ReleasePooledObject(GameObject* go, bool bScaleDown);
    // Gives back every taken copy, or every taken copy of the layer `strLayer` when one is given.
    void ReleaseAllPooledObjects(const std::string& strLayer = "");

    // The debug lines, as the console shows them.
    static std::string ExpandLine(const std::string& layer);
    static std::string ReleasedLine(const std::string& layer, int count);

protected:
    void Start() override;

private:
    GameObject* MakeCopy(const PoolObject& group, Transform* parent);
    const std::string& LayerNameOf(const GameObject& object) const;
    void GiveBack(GameObject& go, bool scaleDown);
};

}  // namespace fizz
