// The orthographic camera: which camera is the main one, the screen <-> world conversions and
// their agreement with the matrices the renderer uses, and the app settings.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/AppSettings.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"

namespace fizz {
namespace {

// Compares each axis by itself, so a failure tells which one is off. The tolerance is absolute, in
// pixels or world units depending on the points passed.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A runtime with an empty scene, one frame run at the given screen size, and then a tagged camera.
// No frame runs after the camera is added, so its conversions must work from the values set here.
// The camera belongs to its object in the scene; the pointer is only borrowed and is of no use
// once that object is destroyed.
struct CameraRig {
    CameraRig(glm::ivec2 screen, glm::vec3 position, glm::vec3 euler, float size) {
        EXPECT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "camera"));
        rt.input().SetScreenSize(screen);
        rt.Frame(1.0f / 60.0f);
        GameObject& o = rt.activeScene()->CreateObject("Main Camera");
        o.tag = Camera::kMainCameraTag;
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        camera = o.AddComponent<Camera>();
        camera->orthographicSize = size;
    }
    Runtime rt;
    Camera* camera = nullptr;
};

TEST(Camera, ScreenPointsAreBottomLeftPixelsAndTheViewIsSizeHigh) {
    // A 2:1 screen with size 5 shows 20 x 10 world units; the camera looks along +Z.
    CameraRig rig({1000, 500}, {0, 0, 0}, {0, 0, 0}, 5.0f);
    Camera& c = *rig.camera;
    EXPECT_FLOAT_EQ(c.aspect(), 2.0f);
    // The size is half the view's height: 5 units up and down, and 5 * 2.0 = 10 to each side.
    // Pixel (0, 0) is therefore (-10, -5), and z goes through as the distance in front of the
    // camera.
    ExpectNear(c.ScreenToWorldPoint({0, 0, 10}), {-10, -5, 10}, 1e-5f);
    ExpectNear(c.ScreenToWorldPoint({1000, 500, 10}), {10, 5, 10}, 1e-5f);
    ExpectNear(c.ScreenToWorldPoint({500, 250, 3}), {0, 0, 3}, 1e-5f);
    ExpectNear(c.WorldToScreenPoint({0, 5, 7}), {500, 500, 7}, 1e-3f);  // world up is screen up
    EXPECT_LT(c.WorldToScreenPoint({0, 0, -2}).z, 0.0f);                // behind the camera

    // Pixel 750 of 1000 is halfway from the centre to the right edge, 0.5 * 10 = 5; pixel 125 of
    // 500 is halfway down to the bottom, -0.5 * 5 = -2.5. The ray starts on the near plane, not at
    // the camera's position.
    Ray ray = c.ScreenPointToRay({750, 125});
    ExpectNear(ray.origin, {5, -2.5f, c.nearClipPlane}, 1e-5f);
    ExpectNear(ray.direction, {0, 0, 1}, 1e-6f);
}

TEST(Camera, RoundTripsAndMatricesAgreeForTurnedCameras) {
    struct Case {
        glm::ivec2 screen;
        glm::vec3 position, euler;
        float size;
    };
    const Case cases[] = {
        {{1080, 1920}, {0, 20, -10}, {60, 0, 0}, 17.78f},
        {{1920, 1080}, {3, 30, -25}, {30, 45, 0}, 5.63f},
        {{540, 960}, {-4, 12, 8}, {50, -120, 10}, 9.0f},
    };
    // The same points serve all three screens, so some lie outside: x = 1000 is beyond a 540 pixel
    // wide screen. The conversions must carry them through without clamping, or the round trip
    // would not return them.
    const glm::vec3 screenPoints[] = {{0, 0, 1}, {123.5f, 777.25f, 30}, {540, 960, 0.3f}, {1000, 50, 500}};
    for (const Case& k : cases) {
        CameraRig rig(k.screen, k.position, k.euler, k.size);
        Camera& c = *rig.camera;
        // Applied right to left: the world point goes into camera space first, then into clip
        // space.
        glm::mat4 clipFromWorld = c.projectionMatrix() * c.worldToCameraMatrix();
        for (glm::vec3 s : screenPoints) {
            SCOPED_TRACE(::testing::Message() << "euler " << k.euler.x << "," << k.euler.y << " screen " << s.x
                                            << "," << s.y << "," << s.z);
            glm::vec3 world = c.ScreenToWorldPoint(s);
            // Exact but for the float world point's own rounding: under 2e-4 px near the camera,
            // about 2e-3 px for the point 500 units out.
            ExpectNear(c.WorldToScreenPoint(world), s, s.z > 100 ? 2e-3f : 2e-4f);

            // The renderer's matrices put the same world point on the same pixel.
            glm::vec4 clip = clipFromWorld * glm::vec4(world, 1.0f);
            // Clip coordinates run from -1 to 1, so adding 1 and halving gives the share of the
            // screen: 0 becomes 0.5, which is pixel 540 on a 1080 wide screen. Y is not flipped,
            // as screen points count from the bottom.
            glm::vec2 pixels = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * glm::vec2(k.screen);
            EXPECT_NEAR(pixels.x, s.x, 2e-2f);
            EXPECT_NEAR(pixels.y, s.y, 2e-2f);

            // A tap's ray passes through every depth of that pixel.
            Ray ray = c.ScreenPointToRay(glm::vec2(s));
            // Screen depth counts from the camera but the ray starts on the near plane, so that
            // distance is taken off before walking along it.
            ExpectNear(ray.GetPoint(s.z - c.nearClipPlane), world, 2e-3f);
        }
    }
}

TEST(Camera, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    Runtime rt;
    // The first three objects each miss one condition: the tag, an active object, an enabled
    // component. "off" stands before "main" in the scene, which the order check further down
    // relies on.
    ASSERT_TRUE(rt.LoadSceneFromJson(
        {{"objects",
          {{{"id", "untagged"}, {"behaviours", {{{"type", "Camera"}}}}},
           {{"id", "off"}, {"tag", "MainCamera"}, {"active", false}, {"behaviours", {{{"type", "Camera"}}}}},
           {{"id", "disabled"},
            {"tag", "MainCamera"},
            {"behaviours", {{{"type", "Camera"}, {"enabled", false}}}}},
           {{"id", "main"},
            {"tag", "MainCamera"},
            {"behaviours", {{{"type", "Camera"}, {"fields", {{"orthographicSize", 7}}}}}}}}}},
        "cameras"));
    Scene& scene = *rt.activeScene();
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(&Camera::main()->gameObject(), scene.FindByFileId("main"));
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 7.0f);

    // No frame runs between these changes and the lookups, so the main camera has to follow an
    // object's active state straight away.
    scene.FindByFileId("main")->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    scene.FindByFileId("off")->SetActive(true);
    EXPECT_EQ(&Camera::main()->gameObject(), scene.FindByFileId("off"));

    // A camera kept across scene loads serves when the scene has none.
    scene.FindByFileId("off")->SetActive(false);
    GameObject& kept = scene.CreateObject("Kept Camera");
    kept.tag = Camera::kMainCameraTag;
    Camera* keptCamera = kept.AddComponent<Camera>();
    kept.KeepAcrossLoads();
    // With "main" and "off" both inactive, the kept camera is the only one left that qualifies.
    EXPECT_EQ(Camera::FindMain(rt), keptCamera);

    // Two tagged cameras in the scene: the first in the scene's order, whichever woke first; a
    // tag taken away or a camera disabled is seen at once.
    scene.FindByFileId("main")->SetActive(true);
    scene.FindByFileId("off")->SetActive(true);
    EXPECT_EQ(&Camera::FindMain(rt)->gameObject(), scene.FindByFileId("off"));
    scene.FindByFileId("off")->tag = "Untagged";
    EXPECT_EQ(&Camera::FindMain(rt)->gameObject(), scene.FindByFileId("main"));
    scene.FindByFileId("main")->GetComponent<Camera>()->SetEnabled(false);
    // "off" has lost its tag and "main" its enabled camera, so the search falls back to the kept
    // one.
    EXPECT_EQ(Camera::FindMain(rt), keptCamera);
}

TEST(Camera, BrokenSizesAndEmptyScreensGiveFiniteResults) {
    Runtime rt;
    auto capture = std::make_shared<CaptureSink>();
    // The sink has to be in place before the scene loads, because the complaint about the size is
    // logged by then.
    rt.console().AddSink(capture);
    ASSERT_TRUE(rt.LoadSceneFromJson(
        {{"objects",
          {{{"id", "c"},
            {"behaviours",
             {{{"type", "Camera"}, {"fields", {{"orthographicSize", 0}, {"farClipPlane", 0.1}}}}}}}}}},
        "bad"));
    Camera* c = rt.activeScene()->FindObjectOfType<Camera>();
    // The size of 0 from the scene is replaced by 5, and the far plane of 0.1 must end up beyond
    // the near one, whatever that is.
    EXPECT_FLOAT_EQ(c->orthographicSize, 5.0f);
    EXPECT_GT(c->farClipPlane, c->nearClipPlane);
    EXPECT_TRUE(capture->Contains("orthographicSize 0 is not a positive size"));

    // A width over height of 0 / 0 would be NaN and spread into every conversion; the aspect must
    // be 1 instead.
    rt.input().SetScreenSize({0, 0});
    rt.Frame(1.0f / 60.0f);
    glm::vec3 s = c->WorldToScreenPoint({1, 2, 3});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_FLOAT_EQ(c->aspect(), 1.0f);
}

TEST(Camera, SizeTweensEndQuietlyWithTheCamera) {
    CameraRig rig({540, 960}, {0, 0, 0}, {0, 0, 0}, 5.0f);
    rig.camera->TweenOrthoSize(10.0f, 1.0f);
    // One second is 60 steps; the 61st makes sure that rounding in the summed steps cannot leave
    // the tween just short of its end.
    for (int i = 0; i < 61; ++i) rig.rt.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(rig.camera->orthographicSize, 10.0f);

    Tween t = rig.camera->TweenOrthoSize(2.0f, 1.0f);
    // The tween is still running when its camera goes. From here on only the handle is asked, not
    // rig.camera, and it must answer although its target is gone.
    rig.camera->gameObject().Destroy();
    for (int i = 0; i < 10; ++i) rig.rt.Frame(1.0f / 60.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST(AppSettings, LastAcrossSceneLoads) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "one"));
    EXPECT_TRUE(AppSettings::Of(rt).simulateMouseWithTouches);
    AppSettings::Of(rt).targetFrameRate = 60;
    // True is the starting value, as checked above, so finding false after the second load shows
    // the setting was kept rather than made anew.
    AppSettings::Of(rt).simulateMouseWithTouches = false;
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "two", nullptr, 1));
    EXPECT_EQ(AppSettings::Of(rt).targetFrameRate, 60);
    EXPECT_FALSE(AppSettings::Of(rt).simulateMouseWithTouches);
}

}  // namespace
}  // namespace fizz
