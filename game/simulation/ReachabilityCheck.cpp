// Gathers the spots agents walk to, finds each one's surface point and groups them by the
// walkable piece they connect through; spots off the surface or off the main piece are reported.
#include "game/simulation/ReachabilityCheck.h"

#include <fmt/format.h>

#include <glm/glm.hpp>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/SceneNavigation.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/RandomCustomerCaller.h"
#include "game/simulation/ScenePositionHandler.h"

namespace fizz {

namespace {

// Checks that agents can get to their targets. The scene's stations, anchors and street ends are
// flattened into a list of spots; each is matched to its nearest surface point, and those close
// enough are grouped by whether a complete path joins them. A spot drops out at the first test it
// fails, so it yields at most one problem line. Later steps refer to spots by their index in that
// list, which must therefore keep its order and size once it is gathered.
struct Spot {
    std::string label;  // the owning object and the spot, as the report names them
    glm::vec3 position{0.0f};
    // At stations agents measure against the spot at their own height; at exits and street
    // ends the spot's own height counts too.
    bool flat = false;
    glm::vec3 onSurface{0.0f};
};

std::string Describe(const GameObject& owner, const std::string& what, const Transform* anchor) {
    if (!anchor) return fmt::format("\"{}\" {} (none set: the station itself)", owner.name, what);
    return fmt::format("\"{}\" {} \"{}\"", owner.name, what, anchor->gameObject().name);
}

void AddStationSpots(const ProcessableBaseClass& station, std::vector<Spot>& spots) {
    const ProcessableData& data = station.GetProcessableData();
    // Without its anchor an agent walks to the station itself, as the agents do.
    auto add = [&](const char* what, const Ref<Transform>& anchor) {
        const Transform* t = anchor.get();
        // The fallback is tested like a real anchor, so a station without anchors gives two spots
        // at the same position, told apart by their labels.
        const glm::vec3 at = t ? t->position() : station.transform().position();
        spots.push_back({Describe(station.gameObject(), what, t), at, true});
    };
    add("customer position", data.customerPosition);
    add("worker position", data.WorkerPosition);
}

void AddAnchors(const GameObject& owner, const char* what, const std::vector<Ref<Transform>>& anchors,
                std::vector<Spot>& spots) {
    // Missing entries are passed over without a problem line, since there is no position to test.
    for (const Ref<Transform>& anchor : anchors)
        if (const Transform* t = anchor.get())
            spots.push_back({Describe(owner, what, t), t->position(), false});
}

void AddAnchor(const GameObject& owner, const char* what, const Ref<Transform>& anchor,
               std::vector<Spot>& spots) {
    if (const Transform* t = anchor.get()) spots.push_back({Describe(owner, what, t), t->position(), false});
}

std::vector<Spot> GatherSpots(const Scene& scene) {
    std::vector<Spot> spots;
    for (const ProcessableBaseClass* station : scene.FindObjectsOfType<ProcessableBaseClass>())
        AddStationSpots(*station, spots);
    for (const ScenePositionHandler* anchors : scene.FindObjectsOfType<ScenePositionHandler>()) {
        AddAnchors(anchors->gameObject(), "enter anchor", anchors->enterPositions, spots);
        AddAnchors(anchors->gameObject(), "exit anchor", anchors->exitPositions, spots);
        AddAnchors(anchors->gameObject(), "worker waiting spot", anchors->workerDecisionPositions, spots);
    }
    for (const RandomCustomerCaller* street : scene.FindObjectsOfType<RandomCustomerCaller>()) {
        AddAnchor(street->gameObject(), "street start (left)", street->leftPostion, spots);
        AddAnchor(street->gameObject(), "street end (left)", street->leftEndPostion, spots);
        AddAnchor(street->gameObject(), "street start (right)", street->rightPositon, spots);
        AddAnchor(street->gameObject(), "street end (right)", street->rightEndPositon, spots);
    }
    return spots;
}

float Gap(const Spot& spot, glm::vec3 surfacePoint) {
    const glm::vec3 d = spot.position - surfacePoint;
    // For an offset of (0.3, 1.5, 0.4) a flat spot has a gap of 0.5 and passes the limit of 1,
    // while any other spot has about 1.58 and fails.
    return spot.flat ? glm::length(glm::vec2(d.x, d.z)) : glm::length(d);
}

std::string At(glm::vec3 p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }

}  // namespace

std::vector<std::string> CheckAgentTargets(Scene& scene) {
    std::vector<std::string> problems;
    std::vector<Spot> spots = GatherSpots(scene);
    // With nothing to reach, the scene needs no surface, so none is built.
    if (spots.empty()) return problems;
    const std::string where = fmt::format("Scene {} ({})", scene.buildIndex(), scene.name());

    SceneNavigation& navigation = scene.Service<SceneNavigation>();
    if (!navigation.HasSurface()) navigation.Rebuild();
    // Asked again because the rebuild can fail. One line then stands for all the spots, as testing
    // them one by one would only repeat the same cause.
    if (!navigation.HasSurface()) {
        problems.push_back(
            fmt::format("{}: the navigation surface did not build ({}); none of its {} agent "
                        "targets can be reached",
                        where, navigation.lastError(), spots.size()));
        return problems;
    }

    std::vector<size_t> onSurface;
    for (size_t i = 0; i < spots.size(); ++i) {
        Spot& spot = spots[i];
        const std::optional<glm::vec3> nearest = navigation.NearestPoint(spot.position);
        if (!nearest) {
            problems.push_back(fmt::format("{}: {} at {} has no navigation surface near it", where,
                                           spot.label, At(spot.position)));
            continue;
        }
        const float gap = Gap(spot, *nearest);
        // Written as a negated less-than so that a gap of exactly 1 counts as too far, and so does
        // a gap that is not a number, which compares false with everything.
        if (!(gap < kAgentArrivalDistance)) {
            problems.push_back(
                fmt::format("{}: {} at {} is {:.2f} from the navigation surface (nearest point {}); "
                            "agents arrive only closer than {:.1f}",
                            where, spot.label, At(spot.position), gap, At(*nearest), kAgentArrivalDistance));
            continue;
        }
        // Kept because the grouping below starts its paths from this point rather than from the
        // raw position.
        spot.onSurface = *nearest;
        onSurface.push_back(i);
    }

    // Spots joined by a complete path share a group; the largest group is the restaurant, and
    // the spots of any other group lie on pieces its agents never get to.
    std::vector<std::vector<size_t>> groups;
    std::vector<glm::vec3> corners;
    for (size_t i : onSurface) {
        bool joined = false;
        for (std::vector<size_t>& group : groups) {
            // Only the first member of each group is tried, as it stands for the whole piece. If
            // A, B and D are joined and C lies apart, A opens a group, B joins it, C opens a
            // second and D joins the first, giving {A, B, D} and {C}.
            if (navigation.FindPath(spots[group.front()].onSurface, spots[i].position, corners) ==
                NavPathStatus::Complete) {
                group.push_back(i);
                joined = true;
                break;
            }
        }
        // No group could be joined, so the spot opens its own and becomes the one later spots are
        // tested against.
        if (!joined) groups.push_back({i});
    }
    size_t largest = 0;
    // The strict comparison lets the earliest group win a tie: sizes 3, 5, 5 pick index 1. Groups
    // form in gathering order, so station spots come before anchors and street ends.
    for (size_t g = 1; g < groups.size(); ++g)
        if (groups[g].size() > groups[largest].size()) largest = g;
    for (size_t g = 0; g < groups.size(); ++g) {
        // If no spot got this far, there are no groups and this loop does not run, so index 0 is
        // never read from an empty list.
        if (g == largest) continue;
        for (size_t i : groups[g])
            problems.push_back(
                fmt::format("{}: {} at {} cannot be reached from {}: no complete path joins them", where,
                            spots[i].label, At(spots[i].position), spots[groups[largest].front()].label));
    }
    return problems;
}

}  // namespace fizz
