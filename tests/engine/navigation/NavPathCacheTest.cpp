// The kept walks: a walk asked again is exactly what the surface gives, a rebuilt surface is
// searched afresh, and the walks used most stay kept when more are asked than it keeps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavPathCache.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

json CacheSceneBox(const std::string& id, const std::string& type, glm::vec3 position, glm::vec3 center,
                   glm::vec3 size, bool active) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"transform", {{"position", json::array({position.x, position.y, position.z})}}},
            {"behaviours",
             json::array({{{"type", type},
                           {"fields",
                            {{"center", json::array({center.x, center.y, center.z})},
                             {"size", json::array({size.x, size.y, size.z})}}}}})}};
}

// A 20 x 30 floor with a table across its middle, put away until `Unlock`.
class NavPathCacheTest : public ::testing::Test {
protected:
    NavPathCacheTest() {
        RuntimeOptions options;
        options.navigation = &CreateRecastNavSurface;
        rt = std::make_unique<Runtime>(options);
        RegisterNavigationTypes(rt->types());
        const json scene = {
            {"objects",
             json::array({CacheSceneBox("floor", "NavMeshWalkable", {0, 0, 0}, {0, -0.05f, 0}, {20, 0.1f, 30}, true),
                          CacheSceneBox("table", "NavMeshObstacle", {0, 0, 0}, {0, 0.4f, 0}, {12, 0.8f, 2}, false)})}};
        EXPECT_TRUE(test::LoadScene(*rt, scene, "path-cache"));
        EXPECT_TRUE(Nav().Rebuild());
    }
    SceneNavigation& Nav() { return rt->activeScene()->Service<SceneNavigation>(); }
    NavPathCache& Walks() { return rt->activeScene()->Service<NavPathCache>(); }
    void Unlock() {
        rt->activeScene()->FindByFileId("table")->SetActive(true);
        ASSERT_TRUE(Nav().Rebuild());
    }

    // Asks the kept walks and the surface itself; both answers must be the same, corner for corner.
    void ExpectAsTheSurfaceSays(glm::vec3 from, glm::vec3 to) {
        std::vector<glm::vec3> kept, searched;
        const NavPathStatus keptStatus = Walks().FindPath(Nav(), from, to, kept);
        const NavPathStatus searchedStatus = Nav().FindPath(from, to, searched);
        EXPECT_EQ(keptStatus, searchedStatus);
        EXPECT_EQ(kept, searched);
    }

    std::unique_ptr<Runtime> rt;
};

struct CacheQuestion {
    const char* what;
    glm::vec3 from, to;
};
const CacheQuestion kCacheQuestions[] = {
    {"across the room", {0, 0, -10}, {0, 0, 10}},
    {"back again", {0, 0, 10}, {0, 0, -10}},
    {"from where it stands to there", {3, 0, 4}, {3, 0, 4}},
    {"to a spot off the floor", {0, 0, -10}, {0, 0, 40}},
    {"from a spot far from any floor", {0, 50, 0}, {0, 0, 0}},
    {"0 and -0 are two questions", {-0.0f, 0, -10}, {0, 0, 10}},
};

TEST_F(NavPathCacheTest, AWalkAskedAgainIsTheSurfacesOwnAndARebuildIsSearchedAfresh) {
    for (int round = 0; round < 3; ++round) {
        for (const CacheQuestion& q : kCacheQuestions) {
            SCOPED_TRACE(::testing::Message() << q.what << ", round " << round);
            ExpectAsTheSurfaceSays(q.from, q.to);
        }
    }
    const int64_t distinct = static_cast<int64_t>(std::size(kCacheQuestions));
    EXPECT_EQ(Walks().searches(), distinct);
    EXPECT_EQ(Walks().reused(), 2 * distinct);

    // The table now stands across the way: the walk across goes round it, not through.
    std::vector<glm::vec3> before;
    Walks().FindPath(Nav(), {0, 0, -10}, {0, 0, 10}, before);
    Unlock();
    std::vector<glm::vec3> after;
    Walks().FindPath(Nav(), {0, 0, -10}, {0, 0, 10}, after);
    EXPECT_NE(after, before);
    EXPECT_GT(after.size(), before.size());
    for (const CacheQuestion& q : kCacheQuestions) {
        SCOPED_TRACE(q.what);
        ExpectAsTheSurfaceSays(q.from, q.to);
    }
    EXPECT_EQ(Walks().searches(), 2 * distinct);
}

TEST_F(NavPathCacheTest, AskedMoreWalksThanItKeepsItMakesRoomWithTheLeastRecentlyUsed) {
    const glm::vec3 door(0, 0, -10), stand(0, 0, 10);
    const size_t many = NavPathCache::kWalksKept * 2;
    for (size_t i = 0; i < many; ++i) {
        const glm::vec3 seat(-8.0f + 0.125f * static_cast<float>(i), 0, 5);
        ExpectAsTheSurfaceSays(seat, door);
        ExpectAsTheSurfaceSays(door, stand);  // asked between every other: it stays kept
    }
    EXPECT_EQ(Walks().searches(), static_cast<int64_t>(many) + 1);
    // The first seats have made room for the last ones.
    ExpectAsTheSurfaceSays({-8.0f, 0, 5}, door);
    EXPECT_EQ(Walks().searches(), static_cast<int64_t>(many) + 2);
}

}  // namespace
}  // namespace fizz
