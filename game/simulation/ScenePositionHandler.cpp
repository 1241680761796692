// The scene's anchors and their reservations.
#include "game/simulation/ScenePositionHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Hands out scene positions in two ways: enter and exit points are drawn at random and shared
// freely, while worker and visitor spots are reserved for one holder at a time. Each reserved kind
// has its own AnchorReservations, so the two do not block each other. Reservations name their
// holder through a Ref, and one whose holder is gone counts as free at once, though its entry is
// removed only by the next Hold or Release.
Transform* AnchorReservations::HeldBy(const GameObject* holder) const {
    for (const Entry& e : entries_) {
        // The holder is tested first because a vanished one reads as null; without that test,
        // asking for a null holder would match a dead entry.
        if (e.holder && e.holder.get() == holder) return e.anchor.get();
    }
    return nullptr;
}

bool AnchorReservations::IsHeld(const Transform* anchor) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [anchor](const Entry& e) { return e.holder && e.anchor.get() == anchor; });
}

void AnchorReservations::Hold(GameObject* holder, Transform* anchor) {
    // Dropping the holder's earlier entry keeps it to one anchor. Whether somebody else holds the
    // new anchor is not checked here; Reserve does that beforehand.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [holder](const Entry& e) { return !e.holder || e.holder.get() == holder; }),
                   entries_.end());
    entries_.push_back(Entry{holder, anchor});
}

void AnchorReservations::Release(const GameObject* holder) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [holder](const Entry& e) { return !e.holder || e.holder.get() == holder; }),
                   entries_.end());
}

int AnchorReservations::Count() const {
    // Dead entries may still be in the list, so its size could be too high.
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.holder); }));
}

ScenePositionHandler* ScenePositionHandler::Instance() { return SingleInstance<ScenePositionHandler>(); }

std::optional<glm::vec3> ScenePositionHandler::RandomPosition(const std::vector<Ref<Transform>>& list,
                                                              const char* listName, bool& warned) {
    const Transform* anchor = nullptr;
    // The index is used unchecked, so this relies on the integer Range leaving out its upper
    // bound: 3 entries need 0 to 2. A drawn anchor that is missing is not replaced by another
    // draw.
    if (!list.empty())
        anchor = list[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(list.size())))].get();
    if (anchor) return anchor->position();
    // The flag belongs to the calling list, so a warning about the enter positions does not
    // silence one about the exits.
    if (!warned) {
        runtime().console().Log(fmt::format("ScenePositionHandler: {} {}, so nobody is placed there",
                                            listName, list.empty() ? "is empty" : "holds a missing anchor"));
        warned = true;
    }
    return std::nullopt;
}

std::optional<glm::vec3> ScenePositionHandler::GetRandomEnterPositions() {
    return RandomPosition(enterPositions, "enterPositions", warnedEnter_);
}

std::optional<glm::vec3> ScenePositionHandler::GetRandomExitPosition() {
    return RandomPosition(exitPositions, "exitPositions", warnedExit_);
}

Transform* ScenePositionHandler::Reserve(const std::vector<Ref<Transform>>& anchors, AnchorReservations& held,
                                         GameObject* holder) {
    for (const Ref<Transform>& anchor : anchors) {
        // A holder's own spot counts as held too. With spots A and B, a worker holding A who asks
        // again gets B, and Hold frees A; if B is taken, the result is null and A stays reserved.
        if (!anchor || held.IsHeld(anchor.get())) continue;
        held.Hold(holder, anchor.get());
        return anchor.get();
    }
    return nullptr;
}

Transform* ScenePositionHandler::GetWorkerPosition(GameObject* worker) {
    return Reserve(workerDecisionPositions, workerPosDicts, worker);
}

void ScenePositionHandler::RemoveWorkerPosition(GameObject* worker) { workerPosDicts.Release(worker); }

Transform* ScenePositionHandler::GetMonetizationObjects(GameObject* visitor) {
    return Reserve(monetizationObjPositions, monetizationObjDict, visitor);
}

void ScenePositionHandler::RemoveMonetizationObject(GameObject* visitor) {
    monetizationObjDict.Release(visitor);
}

void ScenePositionHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<ScenePositionHandler>("ScenePositionHandler")
        .Field("enterPositions", &ScenePositionHandler::enterPositions)
        .Field("exitPositions", &ScenePositionHandler::exitPositions)
        .Field("workerDecisionPositions", &ScenePositionHandler::workerDecisionPositions)
        .Field("monetizationObjPositions", &ScenePositionHandler::monetizationObjPositions);
}

}  // namespace fizz
