// The walks a scene's agents found lately on its navigation surface, so that the same walk asked
// again on the same surface is copied rather than searched for once more.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class SceneNavigation;

// Customers called from the same door walk to the same stand, and one set down on the spot it
// was walking to asks for a walk from there to there: on a first restaurant nine in ten
// searches repeat one of the last few dozen. The surface answers a search the same way every
// time until it is rebuilt, so a walk kept with the surface version it was found on is exactly
// what the search would return. Points are compared bit for bit: a kept walk is only handed out
// for the very same question.
class NavPathCache final : public SceneService {
public:
    explicit NavPathCache(Scene& scene);

    // What navigation.FindPath(from, to, corners) returns, and the same corners: from the kept
    // walks when this exact one was found on the current surface, by a search otherwise.
    NavPathStatus FindPath(SceneNavigation& navigation, glm::vec3 from, glm::vec3 to,
                           std::vector<glm::vec3>& corners);

    int64_t searches() const { return searches_; }  // asked of the surface: the questions not kept
    int64_t reused() const { return reused_; }

    // A first restaurant's steady play asks about 150 different walks over ten minutes, a few
    // dozen of them at any time; beyond that the least recently used walk makes room.
    static constexpr size_t kWalksKept = 64;

private:
    struct Walk {
        int version = -1;  // the surface version it was found on; -1: nothing kept here
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        NavPathStatus status = NavPathStatus::None;
        std::vector<glm::vec3> corners;
        uint64_t lastUsed = 0;
    };
    std::array<Walk, kWalksKept> walks_;
    uint64_t clock_ = 0;
    int64_t searches_ = 0;
    int64_t reused_ = 0;
};

}  // namespace fizz
