// The restaurant's camera: the width fit from the screen reported before the scene wakes, the three
// follow modes, the spring that never overshoots, and the opening panel's closer view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/presentation/PlayerCameraController.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Anchors 20 units apart on x and y (the z of B does not count), a target at (5, 0, 5).
json CameraScene(json controller = json::object()) {
    json fields = {{"Camera", "@cam/Camera"}, {"Apos", "@a"}, {"Bpos", "@b"}, {"CameraTarget", "@target"}};
    fields.update(controller);
    return {{"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "a"}, {"transform", {{"position", {-6, 0, 0}}}}},
              {{"id", "b"}, {"transform", {{"position", {6, 16, 40}}}}},
              {{"id", "target"}, {"transform", {{"position", {5, 0, 5}}}}},
              {{"id", "cam"},
               {"tag", "MainCamera"},
               {"behaviours", {{{"type", "Camera"}}, {{"type", "PlayerCameraController"}, {"fields", fields}}}}}}}};
}

struct Rig {
    explicit Rig(glm::ivec2 screen, const json& scene = CameraScene()) {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        rt->input().SetStartScreenSize(screen);
        EXPECT_TRUE(test::LoadScene(*rt, scene, "camera", 1));
        rt->Frame(test::kFrameStep);
    }
    PlayerCameraController& Controller() { return *test::Find<PlayerCameraController>(*rt, "cam"); }
    Camera& Cam() { return *test::Find<Camera>(*rt, "cam"); }
    Transform& Self() { return Controller().transform(); }
    std::unique_ptr<Runtime> rt;
};

TEST(PlayerCamera, TheFitMakesTheAnchorsSpanTheWidthOfTheScreenReportedAtCreation) {
    struct Case {
        glm::ivec2 screen;
        float size;
    };
    for (const Case& c : {Case{{1080, 1920}, 17.7778f}, Case{{540, 960}, 17.7778f}, Case{{1920, 1080}, 5.625f},
                          Case{{1000, 1000}, 10.0f}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        Rig rig(c.screen);
        EXPECT_NEAR(rig.Controller().camorthsize, c.size, 1e-3f);
        EXPECT_NEAR(rig.Cam().orthographicSize, c.size, 1e-3f);
        // The view is exactly the anchors' distance wide.
        EXPECT_NEAR(2.0f * rig.Cam().orthographicSize * rig.Cam().aspect(), 20.0f, 1e-3f);
    }
}

TEST(PlayerCamera, AFitDoneOnceIsNotRedoneWhenTheScreenTurns) {
    Rig rig({1080, 1920});
    rig.rt->input().SetScreenSize({1920, 1080});
    test::RunFrames(*rig.rt, 3);
    EXPECT_NEAR(rig.Cam().orthographicSize, 17.7778f, 1e-3f);
}

TEST(PlayerCamera, AnchorsOnOnePointKeepTheScenesSizeWithAConsoleLine) {
    json scene = CameraScene({{"Bpos", "@a"}});
    Rig rig({1080, 1920}, scene);
    EXPECT_FLOAT_EQ(rig.Cam().orthographicSize, 5.0f);
    EXPECT_FLOAT_EQ(rig.Controller().camorthsize, 5.0f);
}

TEST(PlayerCamera, WithoutFollowingTheCameraNeverMovesByItself) {
    Rig rig({1080, 1920});
    const glm::vec3 before = rig.Self().position();
    const glm::quat turn = rig.Self().rotation();
    test::RunFrames(*rig.rt, 120);
    EXPECT_EQ(rig.Self().position(), before);
    EXPECT_EQ(rig.Self().rotation(), turn);
}

TEST(PlayerCamera, WithoutATargetOneNamedCameraTargetIsMade) {
    json scene = CameraScene();
    scene["objects"][4]["behaviours"][1]["fields"].erase("CameraTarget");
    Rig rig({1080, 1920}, scene);
    PlayerCameraController& c = rig.Controller();
    ASSERT_TRUE(c.CameraTarget);
    EXPECT_EQ(c.CameraTarget.get(), c.dummyTarget.get());
    EXPECT_EQ(c.CameraTarget->gameObject().name, "Camera Target");
}

// Unsmoothed, the camera stands where the mode puts it and looks at the target.
TEST(PlayerCamera, EachModePutsTheCameraAtItsOwnPlace) {
    const float d = 30.0f, s = 0.5f, k = 0.8660254f;  // sin and cos of 30 degrees
    struct Case {
        const char* mode;
        glm::vec3 targetTurn;  // degrees
        glm::vec3 expected;
    };
    // The target stands at (5, 0, 5); the offset is up and behind by the 30 degrees of elevation.
    const glm::vec3 iso{5.0f, d * s, 5.0f - d * k};
    for (const Case& c : {Case{"Isometric", {0, 90, 0}, iso}, Case{"Follow", {0, 0, 0}, iso},
                          // turned a quarter, the offset turns with it: behind means towards -x
                          Case{"Follow", {0, 90, 0}, {5.0f - d * k, d * s, 5.0f}},
                          Case{"Free", {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.mode);
        json scene = CameraScene({{"CameraMode", c.mode}, {"isfollowing", true}, {"MovementSmoothing", false}});
        scene["objects"][3]["transform"]["rotation"] = {c.targetTurn.x, c.targetTurn.y, c.targetTurn.z};
        Rig rig({1080, 1920}, scene);
        test::RunFrames(*rig.rt, 2);
        const glm::vec3 p = rig.Self().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
        const glm::vec3 toTarget = glm::normalize(glm::vec3(5, 0, 5) - p);
        EXPECT_NEAR(glm::dot(rig.Self().forward(), toTarget), 1.0f, 1e-4f);
    }
}

TEST(PlayerCamera, SmoothedMovementClosesInWithoutPassingTheTarget) {
    json scene = CameraScene({{"CameraMode", "Isometric"}, {"isfollowing", true}, {"RotationSmoothing", true}});
    Rig rig({1080, 1920}, scene);
    const glm::vec3 goal{5.0f, 15.0f, 5.0f - 30.0f * 0.8660254f};
    float last = glm::length(goal - rig.Self().position());
    for (int i = 0; i < 240; ++i) {
        rig.rt->Frame(test::kFrameStep);
        const float now = glm::length(goal - rig.Self().position());
        ASSERT_LE(now, last + 1e-4f) << "frame " << i;
        last = now;
    }
    EXPECT_LT(last, 1e-2f);
    const glm::vec3 toTarget = glm::normalize(glm::vec3(5, 0, 5) - rig.Self().position());
    EXPECT_NEAR(glm::dot(rig.Self().forward(), toTarget), 1.0f, 1e-3f);
}

TEST(PlayerCamera, TheSpringStopsAtItsTargetOnLongFramesAndZeroSmoothing) {
    for (float smooth : {0.0f, 0.5f}) {
        for (float step : {0.016f, 0.5f, 5.0f}) {
            glm::vec3 v(0.0f), p(0.0f);
            for (int i = 0; i < 600; ++i) {
                p = PlayerCameraController::SmoothDamp(p, {10, 0, 0}, v, smooth, step);
                ASSERT_LE(p.x, 10.0f) << smooth << " " << step;
            }
            EXPECT_NEAR(p.x, 10.0f, 1e-3f);
        }
    }
}

TEST(PlayerCamera, FadeOutThenFadeInEndsFittedAtFiftyDegrees) {
    Rig rig({1080, 1920});
    PlayerCameraController& c = rig.Controller();
    EXPECT_FLOAT_EQ(c.ElevationAngle, 30.0f);
    c.FadeOut();
    EXPECT_NEAR(rig.Cam().orthographicSize, c.camorthsize - 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.ElevationAngle, 40.0f);
    c.FadeIn();
    test::RunFrames(*rig.rt, 60);  // half way: both still moving
    EXPECT_GT(rig.Cam().orthographicSize, c.camorthsize - 3.0f);
    EXPECT_LT(rig.Cam().orthographicSize, c.camorthsize);
    EXPECT_GT(c.ElevationAngle, 40.0f);
    EXPECT_LT(c.ElevationAngle, 50.0f);
    test::RunFrames(*rig.rt, 70);
    EXPECT_NEAR(rig.Cam().orthographicSize, c.camorthsize, 1e-4f);
    EXPECT_NEAR(c.ElevationAngle, 50.0f, 1e-4f);
}

}  // namespace
}  // namespace fizz
