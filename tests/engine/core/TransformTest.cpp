// Transforms: world values under rotated and scaled parents (and kept ones that follow changes),
// Euler degrees against quaternions, reparenting that keeps (or not) the world pose, and the
// scene's list of roots as objects leave and join it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"

namespace fizz {
namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// The same rotation (q and -q are one rotation).
void ExpectSameRotation(glm::quat a, glm::quat b, const std::string& what) {
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, kEps) << what;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "transforms"));
    }
    GameObject& Make(const std::string& name, Transform* parent = nullptr) {
        return rt.activeScene()->CreateObject(name, parent);
    }
    Runtime rt;
};

TEST_F(TransformTest, WorldPositionUnderARotatedAndScaledParent) {
    struct Case {
        const char* what;
        glm::vec3 parentPosition, parentEuler, parentScale, childLocal, expectedWorld;
    };
    const Case cases[] = {
        {"moved only", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
        {"turned 90 about up: +X goes to -Z", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
        {"scaled, turned and moved", {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 1}, {12, 0, -2}},
        {"scale applies before the turn", {0, 0, 0}, {0, 0, 90}, {1, 3, 1}, {0, 1, 0}, {-3, 0, 0}},
        {"pitched down 90: +Z goes to -Y", {0, 5, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 4, 0}},
    };
    for (const Case& c : cases) {
        GameObject& parent = Make("parent");
        GameObject& child = Make("child", &parent.transform());
        parent.transform().SetLocalPosition(c.parentPosition);
        parent.transform().SetLocalEulerAngles(c.parentEuler);
        parent.transform().SetLocalScale(c.parentScale);
        child.transform().SetLocalPosition(c.childLocal);
        ExpectNear(child.transform().position(), c.expectedWorld, c.what);
        // Setting the world position back lands on the same local one.
        child.transform().SetPosition(c.expectedWorld);
        ExpectNear(child.transform().localPosition(), c.childLocal, std::string(c.what) + " (set back)");
        ExpectNear(parent.transform().InverseTransformPoint(c.expectedWorld), c.childLocal,
                   std::string(c.what) + " (inverse)");
    }
}

TEST_F(TransformTest, EulerDegreesTurnZThenXThenY) {
    // Pitch 90 then yaw 90: the nose points down and the right side ends up facing -Z. Turning in
    // the other order would leave the right side pointing up.
    GameObject& o = Make("o");
    o.transform().SetLocalEulerAngles({90, 90, 0});
    ExpectNear(o.transform().forward(), {0, -1, 0}, "forward");
    ExpectNear(o.transform().right(), {0, 0, -1}, "right");
    ExpectSameRotation(o.transform().localRotation(),
                       glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)),
                       "as a quaternion");
}

TEST_F(TransformTest, EulerDegreesReadBackWrappedToZeroTo360) {
    struct Case {
        glm::vec3 set, read;
    };
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{0, 370, -10}, {0, 10, 350}},
        {{10, 200, 0}, {10, 200, 0}},
    };
    for (const Case& c : cases) {
        GameObject& o = Make("o");
        o.transform().SetLocalEulerAngles(c.set);
        ExpectNear(o.transform().localEulerAngles(), c.read, "euler");
    }
    // Straight down is a gimbal lock: the angles may differ, the rotation may not.
    GameObject& o = Make("locked");
    o.transform().SetLocalEulerAngles({90, 30, 0});
    glm::quat q = o.transform().localRotation();
    o.transform().SetLocalEulerAngles(o.transform().localEulerAngles());
    ExpectSameRotation(o.transform().localRotation(), q, "gimbal lock");
}

TEST_F(TransformTest, WorldRotationAndScaleComposeThroughParents) {
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand.transform());
    GameObject& child = Make("child", &parent.transform());
    grand.transform().SetLocalScale({2, 3, 4});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    child.transform().SetLocalEulerAngles({0, 90, 0});
    child.transform().SetLocalScale({0.5f, 1, 2});
    ExpectNear(child.transform().eulerAngles(), {0, 180, 0}, "world euler");
    ExpectNear(child.transform().lossyScale(), {1, 3, 8}, "world scale");
    child.transform().SetEulerAngles({0, 45, 0});
    ExpectNear(child.transform().localEulerAngles(), {0, 315, 0}, "local from world");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOneWhenAsked) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    a.transform().SetLocalPosition({5, 0, 0});
    a.transform().SetLocalEulerAngles({0, 90, 0});
    a.transform().SetLocalScale(glm::vec3(2));
    b.transform().SetLocalPosition({1, 1, 1});
    b.transform().SetLocalEulerAngles({0, 30, 0});

    b.transform().SetParent(&a.transform());
    ExpectNear(b.transform().position(), {1, 1, 1}, "kept world position");
    ExpectNear(b.transform().eulerAngles(), {0, 30, 0}, "kept world rotation");
    ExpectNear(b.transform().lossyScale(), {1, 1, 1}, "kept world scale");
    ExpectNear(b.transform().localScale(), glm::vec3(0.5f), "local scale compensates");
    EXPECT_EQ(a.transform().childCount(), 1);
    EXPECT_EQ(a.transform().GetChild(0), &b.transform());
    EXPECT_EQ(rt.activeScene()->RootIndexOf(&b), -1);

    // Detaching to the scene root keeps the world pose too.
    b.transform().DetachFromParent();
    EXPECT_EQ(b.transform().parent(), nullptr);
    EXPECT_EQ(a.transform().childCount(), 0);
    EXPECT_GE(rt.activeScene()->RootIndexOf(&b), 0);
    ExpectNear(b.transform().position(), {1, 1, 1}, "detached position");
    ExpectNear(b.transform().eulerAngles(), {0, 30, 0}, "detached rotation");

    // Without keeping the world pose the local values stay as they are.
    b.transform().SetParent(&a.transform(), false);
    ExpectNear(b.transform().localPosition(), {1, 1, 1}, "kept local");
    ExpectNear(b.transform().position(), {7, 2, -2}, "moved with the parent");
}

// The world values, built up the chain from the local ones each time.
glm::mat4 FreshWorld(const Transform& t) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                      glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() ? FreshWorld(*t.parent()) * local : local;
}
glm::quat FreshRotation(const Transform& t) {
    return t.parent() ? FreshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

TEST_F(TransformTest, WorldValuesKeptFromAnEarlierReadFollowEveryLaterChangeAbove) {
    // Each change comes after the world values of both leaves were read (and so kept), in a tree
    // grand -> parent -> {left, right}, with the right leaf's rotation read only every other step.
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand.transform());
    GameObject& left = Make("left", &parent.transform());
    GameObject& right = Make("right", &parent.transform());
    GameObject& other = Make("other");
    other.transform().SetLocalPosition({-3, 1, 0});
    other.transform().SetLocalEulerAngles({0, 45, 0});
    left.transform().SetLocalPosition({1, 0, 0});
    right.transform().SetLocalPosition({0, 0, 2});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    Transform& g = grand.transform();
    Transform& p = parent.transform();
    Transform& l = left.transform();
    const Change changes[] = {
        {"grand moves", [&] { g.SetLocalPosition({4, 0, 1}); }},
        {"grand turns", [&] { g.SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }},
        {"grand scales", [&] { g.SetLocalScale({2, 1, 3}); }},
        {"parent turns by Euler degrees", [&] { p.SetLocalEulerAngles({10, 20, 30}); }},
        {"parent moves in the world", [&] { p.SetPosition({0, 5, 0}); }},
        {"parent turns in the world", [&] { p.SetRotation(glm::angleAxis(-1.1f, glm::vec3(1, 0, 0))); }},
        {"leaf looks at a point", [&] { l.LookAt({9, 9, 9}); }},
        {"parent moves under another root", [&] { p.SetParent(&other.transform()); }},
        {"the old grand moves (no longer above)", [&] { g.SetLocalPosition({-8, 0, 0}); }},
        {"the new root turns", [&] { other.transform().SetLocalEulerAngles({0, 0, 60}); }},
        {"parent moves back, keeping its local pose", [&] { p.SetParent(&g, false); }},
        {"grand moves again", [&] { g.SetLocalPosition({1, 1, 1}); }},
        // The rotation alone is kept without the matrix: a turn above must still reach it.
        {"grand moves, a leaf's rotation is read, grand turns", [&] {
             g.SetLocalPosition({2, 0, 0});
             (void)right.transform().rotation();
             (void)right.transform().lossyScale();
             g.SetLocalRotation(glm::angleAxis(0.3f, glm::vec3(0, 0, 1)));
         }},
        {"parent set to the pose it already has", [&] {
             p.SetLocalPosition(p.localPosition());
             p.SetLocalRotation(p.localRotation());
         }},
    };
    int step = 0;
    for (const Change& c : changes) {
        const glm::mat4 leftBefore = left.transform().localToWorldMatrix();
        const uint64_t leftVersion = left.transform().worldVersion();
        if (step++ % 2 == 0) (void)right.transform().rotation();
        c.apply();
        // The version moves exactly when the world did (a move elsewhere, or to the same pose, keeps it).
        EXPECT_EQ(left.transform().worldVersion() != leftVersion, FreshWorld(left.transform()) != leftBefore)
            << c.what << ": left's world version";
        for (GameObject* leaf : {&left, &right}) {
            const Transform& t = leaf->transform();
            const std::string what = std::string(c.what) + ": " + leaf->name;
            const glm::mat4 fresh = FreshWorld(t);
            // The rotation first: read before the matrix, it must not lean on it being rebuilt.
            ExpectSameRotation(t.rotation(), FreshRotation(t), what + " rotation before the matrix");
            ExpectNear(t.position(), glm::vec3(fresh[3]), what + " position");
            // The parent's inverse, kept from the last step's read, must follow too.
            ExpectNear(t.parent()->InverseTransformPoint(glm::vec3(fresh[3])), t.localPosition(),
                       what + " back to the local position");
            ExpectNear(glm::vec3(t.localToWorldMatrix()[0]), glm::vec3(fresh[0]), what + " matrix");
            ExpectNear(t.lossyScale(), t.parent()->lossyScale() * t.localScale(), what + " scale");
            ExpectSameRotation(t.rotation(), t.parent()->rotation() * t.localRotation(), what + " rotation");
        }
    }
}

// A reader that keeps a position together with the settled world version, and reads nothing else
// of the transform (a customer facing a station's spot), must see the number move whenever the
// position did: changes come in pairs with nothing read between, on a spot never read before.
TEST_F(TransformTest, ASettledWorldVersionMovesWheneverThePositionKeptWithItDid) {
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand.transform());
    GameObject& spot = Make("spot", &parent.transform());
    GameObject& other = Make("other");
    Transform& g = grand.transform();
    Transform& p = parent.transform();
    Transform& s = spot.transform();
    s.SetLocalPosition({1, 0, 2});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"the spot moves twice", [&] { s.SetLocalPosition({2, 0, 2}); s.SetLocalPosition({3, 0, 2}); }},
        {"grand moves, then the spot", [&] { g.SetLocalPosition({0, 0, 5}); s.SetLocalPosition({3, 1, 2}); }},
        {"the spot moves, then grand turns", [&] {
             s.SetLocalPosition({4, 1, 2});
             g.SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
         }},
        {"parent scales twice", [&] { p.SetLocalScale({2, 2, 2}); p.SetLocalScale({3, 1, 1}); }},
        {"nothing", [] {}},
        {"the spot is set where it is", [&] { s.SetLocalPosition(s.localPosition()); }},
        {"the other root moves", [&] { other.transform().SetLocalPosition({9, 9, 9}); }},
        {"parent moves under the other root and keeps its local pose",
         [&] { p.SetParent(&other.transform(), false); }},
        {"the other root moves twice", [&] {
             other.transform().SetLocalPosition({1, 2, 3});
             other.transform().SetLocalPosition({1, 2, 4});
         }},
    };
    for (const Change& c : changes) {
        const uint64_t version = s.SettledWorldVersion();
        const glm::vec3 kept = s.position();
        c.apply();
        const glm::vec3 fresh(FreshWorld(s)[3]);
        EXPECT_EQ(s.SettledWorldVersion() != version, glm::distance(fresh, kept) > 1e-5f) << c.what;
        ExpectNear(s.position(), fresh, c.what);
    }
}

// A walking agent's parent moves every frame and most of its children are read only now and
// then: a child whose matrix alone (or whose rotation alone) was read between moves follows them.
TEST_F(TransformTest, AChildReadBetweenItsParentsMovesFollowsEachMove) {
    GameObject& walker = Make("walker");
    GameObject& child = Make("child", &walker.transform());
    child.transform().SetLocalPosition({0, 2, 0});
    Transform& w = walker.transform();
    const Transform& c = child.transform();
    struct Read {
        const char* what;
        std::function<void()> read;
    };
    const Read reads[] = {
        {"nothing", [] {}},
        {"the matrix", [&] { (void)c.localToWorldMatrix(); }},
        {"the rotation", [&] { (void)c.rotation(); }},
        {"the position", [&] { (void)c.position(); }},
    };
    float x = 0.0f;
    for (const Read& between : reads) {
        for (int move = 0; move < 3; ++move) {
            w.SetLocalPosition({x += 1.0f, 0, 0});
            w.SetLocalRotation(glm::angleAxis(x, glm::vec3(0, 1, 0)));
            between.read();
        }
        const std::string what = std::string("read between moves: ") + between.what;
        ExpectNear(glm::vec3(c.localToWorldMatrix()[3]), glm::vec3(FreshWorld(c)[3]), what);
        ExpectSameRotation(c.rotation(), FreshRotation(c), what);
    }
}

TEST_F(TransformTest, TheRootListKeepsItsOrderAsRootsLeaveAndJoinBetweenReads) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) made.push_back(&Make("r" + std::to_string(i)));
    Scene& scene = *rt.activeScene();
    auto names = [&] {
        std::string out;
        for (const GameObject* r : scene.roots()) out += r->name + " ";
        return out;
    };
    ASSERT_EQ(names(), "r0 r1 r2 r3 r4 r5 ");
    // Several leave before the next read, one of them twice over, and one comes back.
    made[1]->transform().SetParent(&made[0]->transform());
    made[3]->transform().SetParent(&made[0]->transform());
    made[4]->transform().SetParent(&made[3]->transform());
    made[3]->transform().DetachFromParent();
    EXPECT_EQ(names(), "r0 r2 r5 r3 ");
    EXPECT_EQ(scene.RootIndexOf(made[5]), 2);
    EXPECT_EQ(made[3]->transform().GetSiblingIndex(), 3);
    EXPECT_EQ(scene.RootIndexOf(made[1]), -1);
    // Destroyed roots leave the list at the end of the frame, the rest keep their order.
    made[0]->Destroy();
    made[5]->Destroy();
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(names(), "r2 r3 ");
    EXPECT_EQ(scene.FindByName("r4"), made[4]);
    EXPECT_EQ(scene.FindByName("r1"), nullptr);
    GameObject& late = Make("late");
    EXPECT_EQ(scene.RootIndexOf(&late), 2);
}

TEST_F(TransformTest, AParentCannotBecomeItsOwnDescendant) {
    GameObject& a = Make("a");
    GameObject& b = Make("b", &a.transform());
    GameObject& c = Make("c", &b.transform());
    a.transform().SetParent(&c.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(c.transform().IsChildOf(a.transform()));
    EXPECT_EQ(b.transform().Find("c"), &c.transform());
    EXPECT_EQ(c.transform().GetSiblingIndex(), 0);
}

}  // namespace
}  // namespace fizz
