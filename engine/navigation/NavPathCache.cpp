// The walks a scene's agents found lately on its navigation surface, so that the same walk asked
// again on the same surface is copied rather than searched for once more.
#include "engine/navigation/NavPathCache.h"

#include <cstring>

#include "engine/navigation/SceneNavigation.h"

namespace fizz {

namespace {

// Enough for the walks of a room, so that keeping one does not allocate in steady play.
constexpr size_t kCornersReserved = 32;

// Bit for bit: 0 and -0 are different questions (the walk starts at the point given), and so
// is every not-a-number.
bool SamePoint(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof(glm::vec3)) == 0; }

}  // namespace

NavPathCache::NavPathCache(Scene&) {
    for (Walk& w : walks_) w.corners.reserve(kCornersReserved);
}

NavPathStatus NavPathCache::FindPath(SceneNavigation& navigation, glm::vec3 from, glm::vec3 to,
                                     std::vector<glm::vec3>& corners) {
    // A marker that came or went rebuilds the surface before anything is looked up, so the
    // version below is the one the search would use.
    navigation.Sync();
    const int version = navigation.version();
    ++clock_;
    Walk* oldest = &walks_[0];
    for (Walk& w : walks_) {
        if (w.version == version && SamePoint(w.from, from) && SamePoint(w.to, to)) {
            w.lastUsed = clock_;
            corners.assign(w.corners.begin(), w.corners.end());
            ++reused_;
            return w.status;
        }
        // A walk found on an older surface is never asked for again: it makes room first.
        const bool stale = w.version != version;
        const bool oldestStale = oldest->version != version;
        if (stale != oldestStale ? stale : w.lastUsed < oldest->lastUsed) oldest = &w;
    }
    const NavPathStatus status = navigation.FindPath(from, to, corners);
    ++searches_;
    oldest->version = version;
    oldest->from = from;
    oldest->to = to;
    oldest->status = status;
    oldest->corners.assign(corners.begin(), corners.end());
    oldest->lastUsed = clock_;
    return status;
}

}  // namespace fizz
