// The physics raycast: rays against turned and scaled shapes, the nearest of several hits, and
// which colliders take part (active, enabled, on a layer of the mask, kept or not).
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scenefile/GameConfig.h"

namespace fizz {
namespace {

// Casts rays into small scenes and checks which object is hit, how far away, and with what normal.
// `World` loads an empty scene into its own `Runtime`, since `Object` needs an active scene to
// create in, and `Box` adds a default collider of size 1. The tests place objects through it and
// hand its runtime to `Physics::Raycast`, with no simulation step in between.
struct World {
    World() { EXPECT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "physics")); }
    GameObject& Object(const std::string& name, glm::vec3 position, glm::vec3 euler = {},
                       glm::vec3 scale = {1, 1, 1}) {
        GameObject& o = rt.activeScene()->CreateObject(name);
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        return o;
    }
    GameObject& Box(const std::string& name, glm::vec3 position) {
        GameObject& o = Object(name, position);
        o.AddComponent<BoxCollider>();
        return o;
    }
    Runtime rt;
};

// Sine and cosine of 45 degrees, used for the box turned an eighth.
const float kS = 0.70710678f;

TEST(Raycast, TurnedScaledBoxAndScaledSphere) {
    World w;
    // Turned a quarter about y and stretched 4x along its own x: it lies 4 long along world z,
    // from z 8 to 12, 1 wide in x and y.
    w.Object("long box", {0, 0, 10}, {0, 90, 0}, {4, 1, 1}).AddComponent<BoxCollider>();
    // Turned an eighth with a centre offset: a 2 x 1 footprint centred on (20, 0, 10).
    BoxCollider* turned = w.Object("turned box", {20, 0, 9}, {0, 45, 0}).AddComponent<BoxCollider>();
    turned->size = {2, 1, 1};
    // The centre is in the box's own turned space. Turning the wanted world offset (0, 0, 1) back
    // by the object's rotation makes it come out along world z, from 9 to 10.
    turned->center = glm::inverse(glm::quat(glm::radians(glm::vec3(0, 45, 0)))) * glm::vec3(0, 0, 1);
    // Radius 0.5 on a scale of (1, 3, 1): a sphere of radius 1.5 around (40, 0, 10).
    w.Object("ball", {40, 0, 10}, {0, 0, 0}, {1, 3, 1}).AddComponent<SphereCollider>();

    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        float maxDistance;
        const char* hitName;  // null: no hit
        float distance;
        glm::vec3 normal;
    };
    // The long box's near end is at z 8, so a reach of 7.9 misses it. The ray at z 11.9 hits only
    // if the stretch turns with the box. The downward direction has length 5, yet the distance
    // must be 9.5 in world units, not 1.9. On the turned box the ray meets a face 0.5 from the
    // centre at 45 degrees, so it stops 0.5 / kS = 0.707 before z 10, at 9.293.
    const Case cases[] = {
        {"box end on", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, "long box", 8.0f, {0, 0, -1}},
        {"box side on", {-10, 0, 11.9f}, {1, 0, 0}, Physics::kInfinity, "long box", 9.5f, {-1, 0, 0}},
        {"past the unturned width", {0.6f, 0, 0}, {0, 0, 1}, Physics::kInfinity, nullptr, 0, {}},
        {"from above, unnormalised", {0, 10, 9}, {0, -5, 0}, Physics::kInfinity, "long box", 9.5f, {0, 1, 0}},
        {"short of reach", {0, 0, 0}, {0, 0, 1}, 7.9f, nullptr, 0, {}},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, Physics::kInfinity, nullptr, 0, {}},
        {"starting inside", {0, 0, 10}, {0, 0, 1}, Physics::kInfinity, nullptr, 0, {}},
        {"turned box corner-wise",
         {20, 0, 0},
         {0, 0, 1},
         Physics::kInfinity,
         "turned box",
         10.0f - 0.5f / kS,
         {-kS, 0, -kS}},
        {"ball centre", {40, 0, 0}, {0, 0, 1}, Physics::kInfinity, "ball", 8.5f, {0, 0, -1}},
        {"ball edge inside the scaled radius", {41.4f, 0, 0}, {0, 0, 1}, Physics::kInfinity, "ball", -1, {}},
        {"ball edge outside", {41.6f, 0, 0}, {0, 0, 1}, Physics::kInfinity, nullptr, 0, {}},
        {"no direction", {0, 0, 0}, {0, 0, 0}, Physics::kInfinity, nullptr, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Ray ray;
        ray.origin = k.origin;
        ray.direction = k.direction;
        RaycastHit hit;
        bool found = Physics::Raycast(w.rt, ray, hit, k.maxDistance);
        ASSERT_EQ(found, k.hitName != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject->name, k.hitName);
        EXPECT_EQ(hit.transform, &hit.gameObject->transform());
        // A negative distance marks a case where just the hit and its object matter, as for the
        // ray 1.4 from the ball's centre, inside the radius of 1.5.
        if (k.distance < 0) continue;
        EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
        glm::vec3 dir = glm::normalize(k.direction);
        // The point is checked against the normalised direction, since the distance is in world
        // units even when the ray was given a longer vector.
        EXPECT_NEAR(glm::length(hit.point - (k.origin + dir * k.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - k.normal), 0.0f, 1e-4f);
    }
}

// Moves the parent alone and casts again at once, so the collider's place has to come from the
// current transforms and not from where it was when added.
TEST(Raycast, CollidersFollowTheirObjectAndParent) {
    World w;
    GameObject& parent = w.Object("parent", {0, 0, 0}, {0, 0, 0}, {1, 1, 2});
    GameObject& child = w.rt.activeScene()->CreateObject("child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 5});
    child.AddComponent<BoxCollider>();
    Ray ray({0, 0, -10}, {0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(w.rt, ray, hit));
    // The child's centre is at 5 * 2 = 10 and its half depth is 0.5 * 2 = 1, so the near face is
    // at 9, which is 19 from the origin at -10.
    EXPECT_NEAR(hit.distance, 19.0f, 1e-4f);  // the parent's z scale doubles both offset and depth

    parent.transform().SetPosition({0, 0, 10});
    ASSERT_TRUE(Physics::Raycast(w.rt, ray, hit));
    EXPECT_NEAR(hit.distance, 29.0f, 1e-4f);
    // The box now spans x 4.5 to 5.5, and the ray along x 0 passes it by.
    parent.transform().SetPosition({5, 0, 0});
    EXPECT_FALSE(Physics::Raycast(w.rt, ray, hit));
}

// Four boxes stand in one line, and each step takes the nearest remaining one out by a different
// means, so the next name shows that this means works.
TEST(Raycast, NearestOfTheCollidersThatTakePart) {
    GameConfig config;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseGameConfig(
        {{"scenes", {"s.json"}}, {"layers", {"Default", "UI", "WorldSpaceCanvas", "Customer"}}}, "game.json",
        config, errors));
    World w;
    // Listed far to near, so scene order is not what decides.
    GameObject& far = w.Box("far", {0, 0, 20});
    GameObject& kept = w.Box("kept", {0, 0, 15});
    // An object kept across loads must be found by rays like the others.
    kept.KeepAcrossLoads();
    GameObject& customer = w.Box("customer", {0, 0, 10});
    customer.layer = config.LayerIndex("Customer");
    GameObject& near = w.Box("near", {0, 0, 5});
    Ray ray({0, 0, 0}, {0, 0, 1});
    // Gives an empty name for no hit, which no box here has, so misses and hits compare the same
    // way.
    auto hitName = [&](LayerMask mask = LayerMask::Everything()) -> std::string {
        RaycastHit hit;
        return Physics::Raycast(w.rt, ray, hit, Physics::kInfinity, mask) ? hit.gameObject->name : "";
    };

    EXPECT_EQ(hitName(), "near");
    near.SetActive(false);
    EXPECT_EQ(hitName(), "customer");

    std::vector<std::string> unknown;
    // A name the config does not list is reported through `unknown` and leaves the rest of the
    // mask usable.
    LayerMask noCustomers = LayerMask::FromNames(config, {"Default", "UI", "Workers"}, &unknown);
    EXPECT_EQ(unknown, std::vector<std::string>{"Workers"});
    EXPECT_EQ(hitName(noCustomers), "kept");
    EXPECT_EQ(hitName(LayerMask::FromNames(config, {"Customer"})), "customer");

    // Switches off the collider while its object stays active; `near` and `far` are switched off
    // as whole objects instead.
    kept.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(hitName(noCustomers), "far");
    far.SetActive(false);
    EXPECT_EQ(hitName(noCustomers), "");
    // The customer box is still active and would be hit with the full mask, so the empty result
    // comes from the mask.
    EXPECT_EQ(hitName(LayerMask::Nothing()), "");
}

}  // namespace
}  // namespace fizz
