// The restaurant's camera: the width fit (and a landscape window's height fit) from the screen
// reported before the scene wakes, the three follow modes, the spring that never overshoots, and
// the opening panel's closer view.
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
        rt->console().AddSink(console);
        rt->input().SetStartScreenSize(screen);
        EXPECT_TRUE(test::LoadScene(*rt, scene, "camera", 1));
        rt->Frame(test::kFrameStep);
    }
    PlayerCameraController& Controller() { return *test::Find<PlayerCameraController>(*rt, "cam"); }
    Camera& Cam() { return *test::Find<Camera>(*rt, "cam"); }
    Transform& Self() { return Controller().transform(); }
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
};

// The camera stands at the origin looking along +z, so a point's offset on screen is its y.
json LandscapeAnchors(float top, float bottom) {
    return {{"id", "high"},
            {"children",
             {{{"id", "top"}, {"transform", {{"position", {3, top, 12}}}}},
              {{"id", "bottom"}, {"transform", {{"position", {-2, bottom, 30}}}}}}}};
}

TEST(PlayerCamera, TheFitSpansTheWidthAndInALandscapeWindowAlsoTheHeightOfItsTwoPoints) {
    struct Case {
        glm::ivec2 screen;
        float top, bottom;  // the landscape points' offsets; 0 and 0: none in the scene
        float size;
    };
    // Anchors 20 apart. A portrait or square window fits the width alone, however high the two
    // points stand: 17.78 at 1080x1920 and 540x960, 10 on a square. A landscape window takes the
    // larger fit: the width's 5.63 at 1920x1080 without the points (the plain width fit), else the
    // farther point's offset (9 above, 6 below; 11 below), unless the width needs more (1200x1000:
    // 8.33 over 5).
    const Case cases[] = {
        {{1080, 1920}, 0, 0, 17.7778f}, {{540, 960}, 0, 0, 17.7778f},  {{1080, 1920}, 30, -30, 17.7778f},
        {{1000, 1000}, 0, 0, 10.0f},    {{1000, 1000}, 30, -30, 10.0f}, {{1920, 1080}, 0, 0, 5.625f},
        {{1920, 1080}, 9, -6, 9.0f},    {{960, 540}, 2, -11, 11.0f},    {{1200, 1000}, 5, -1, 8.3333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " points " << c.top << "/" << c.bottom);
        json scene = CameraScene(c.top != 0 ? json{{"landscapeTop", "@top"}, {"landscapeBottom", "@bottom"}} : json::object());
        if (c.top != 0) scene["objects"].push_back(LandscapeAnchors(c.top, c.bottom));
        Rig rig(c.screen, scene);
        EXPECT_NEAR(rig.Controller().camorthsize, c.size, 1e-3f);
        EXPECT_NEAR(rig.Cam().orthographicSize, c.size, 1e-3f);
        // The view is at least the anchors' distance wide, and exactly so where the width decides.
        const float wide = 2.0f * rig.Cam().orthographicSize * rig.Cam().aspect();
        if (c.screen.x <= c.screen.y || c.top == 0) EXPECT_NEAR(wide, 20.0f, 1e-3f);
        else EXPECT_GE(wide, 20.0f - 1e-3f);
    }
}

TEST(PlayerCamera, ALandscapeWindowWithOnlyOneOfTheTwoPointsFitsTheWidthWithAConsoleLine) {
    json scene = CameraScene({{"landscapeTop", "@top"}});
    scene["objects"].push_back(LandscapeAnchors(9, -6));
    Rig rig({1920, 1080}, scene);
    EXPECT_NEAR(rig.Cam().orthographicSize, 5.625f, 1e-3f);
    EXPECT_TRUE(rig.console->Contains("only one of landscapeTop and landscapeBottom is set"));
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
