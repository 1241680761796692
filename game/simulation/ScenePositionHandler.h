// The scene's anchors: where called customers appear, where leaving customers walk to, where idle
// workers wait and where the rich visitor stands, with the reservations of the last two.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace fizz {

class TypeRegistry;

// Which object holds which anchor, at most one anchor per object. An object that has been
// destroyed holds nothing any more, so its anchor is free again.
class AnchorReservations {
public:
    Transform* HeldBy(const GameObject* holder) const;
    bool IsHeld(const Transform* anchor) const;
    void Hold(GameObject* holder, Transform* anchor);
    void Release(const GameObject* holder);
    int Count() const;

private:
    struct Entry {
        Ref<GameObject> holder;
        Ref<Transform> anchor;
    };
    std::vector<Entry> entries_;
};

class ScenePositionHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static ScenePositionHandler* Instance();

    std::vector<Ref<Transform>> enterPositions;
    std::vector<Ref<Transform>> exitPositions;
    std::vector<Ref<Transform>> workerDecisionPositions;
    std::vector<Ref<Transform>> monetizationObjPositions;
    AnchorReservations monetizationObjDict;
    AnchorReservations workerPosDicts;

    // The position of a uniformly drawn entry; none when the list is empty or the drawn anchor is
    // gone, and the caller stays idle (the console hears of it once per list).
    std::optional<glm::vec3> GetRandomEnterPositions();
    std::optional<glm::vec3> GetRandomExitPosition();

    // The first waiting spot nobody holds, now held by `worker`; null when all are held.
    Transform* GetWorkerPosition(GameObject* worker);
    void RemoveWorkerPosition(GameObject* worker);
    Transform* GetMonetizationObjects(GameObject* visitor);
    void RemoveMonetizationObject(GameObject* visitor);

private:
    std::optional<glm::vec3> RandomPosition(const std::vector<Ref<Transform>>& list, const char* listName,
                                            bool& warned);
    static Transform* Reserve(const std::vector<Ref<Transform>>& anchors, AnchorReservations& held,
                              GameObject* holder);

    bool warnedEnter_ = false;
    bool warnedExit_ = false;
};

}  // namespace fizz
