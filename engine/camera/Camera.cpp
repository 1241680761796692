// Orthographic projection and the screen <-> world conversions of the camera.
#include "engine/camera/Camera.h"

#include <fmt/format.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/media/MediaRegistry.h"
#include "engine/tween/Tweens.h"

namespace fizz {

namespace {

// Finds the main camera and converts between pixels and world points. Cameras list themselves in
// the runtime's MediaRegistry while enabled; FindMain counts the tagged ones there and uses this
// depth-first walk, parents before children and inactive branches skipped, only to settle a tie.
// The conversions and matrices share HalfHeight and pixelSize, so they agree on what the screen
// shows, and Awake replaces unusable scene values.
Camera* FindTaggedCamera(const Transform& t) {
    const GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return nullptr;
    if (o.tag == Camera::kMainCameraTag) {
        for (const auto& b : o.behaviours()) {
            auto* camera = dynamic_cast<Camera*>(b.get());
            if (camera && camera->isActiveAndEnabled()) return camera;
        }
    }
    for (const Transform* child : t.children()) {
        if (Camera* c = FindTaggedCamera(*child)) return c;
    }
    return nullptr;
}

Camera* FindTaggedCamera(const Scene* scene) {
    if (!scene) return nullptr;
    for (const GameObject* root : scene->roots()) {
        if (Camera* c = FindTaggedCamera(root->transform())) return c;
    }
    return nullptr;
}

}  // namespace

Camera* Camera::main() {
    Runtime* rt = Runtime::Current();
    return rt ? FindMain(*rt) : nullptr;
}

// The enabled list holds exactly the cameras a walk would accept (enabled, on an active object),
// in no particular order: one tagged camera in a scene is the answer; with two or more, the walk
// decides which comes first.
Camera* Camera::FindMain(Runtime& runtime) {
    // With no active scene this is null and matches no object, so activeCount stays 0 and the kept
    // scene decides.
    Scene* active = runtime.activeScene();
    Scene* kept = &runtime.keptScene();
    Camera* inActive = nullptr;
    Camera* inKept = nullptr;
    int activeCount = 0, keptCount = 0;
    for (Camera* camera : MediaRegistry::Of(runtime).cameras.items()) {
        const GameObject& object = camera->gameObject();
        if (object.tag != kMainCameraTag) continue;
        if (&object.scene() == active) {
            // Overwritten by each further match, so it is the answer only when the count ends at
            // 1.
            inActive = camera;
            ++activeCount;
        } else if (&object.scene() == kept) {
            inKept = camera;
            ++keptCount;
        }
    }
    if (activeCount == 1) return inActive;
    if (activeCount > 1) return FindTaggedCamera(active);
    if (keptCount == 1) return inKept;
    if (keptCount > 1) return FindTaggedCamera(kept);
    return nullptr;
}

void Camera::OnEnable() { MediaRegistry::Of(runtime()).cameras.Add(*this, place_); }
void Camera::OnDisable() { MediaRegistry::Of(runtime()).cameras.Remove(place_); }

// The comparisons are negated so that NaN fails them too. Values assigned later are not checked
// here; HalfHeight has its own guard for the size.
void Camera::Awake() {
    // A broken scene value would make every conversion divide by zero or mirror the view.
    if (!(orthographicSize > 0.0f) || !std::isfinite(orthographicSize)) {
        runtime().console().Log(
            fmt::format("Camera on \"{}\": orthographicSize {} is not a positive size, using 5",
                        gameObject().name, orthographicSize));
        // Replaced after the log call, so the message shows the bad value.
        orthographicSize = 5.0f;
    }
    if (!(farClipPlane > nearClipPlane)) {
        runtime().console().Log(
            fmt::format("Camera on \"{}\": farClipPlane {} is not beyond nearClipPlane {}, using {}",
                        gameObject().name, farClipPlane, nearClipPlane, nearClipPlane + 1000.0f));
        // A near plane of 0.3 with a far plane of 0.2 gives 1000.3.
        farClipPlane = nearClipPlane + 1000.0f;
    }
}

glm::vec2 Camera::pixelSize() const {
    glm::ivec2 s = runtime().input().screenSize();
    return glm::vec2(static_cast<float>(s.x < 1 ? 1 : s.x), static_cast<float>(s.y < 1 ? 1 : s.y));
}

float Camera::aspect() const {
    glm::vec2 s = pixelSize();
    return s.x / s.y;
}

// Code and tweens can write orthographicSize after Awake; zero, negative and NaN become a tiny
// positive size, so WorldToScreenPoint does not divide by zero.
float Camera::HalfHeight() const { return orthographicSize > 0.0f ? orthographicSize : 1e-6f; }

// Worked in double so that a round trip screen -> world -> screen is as exact as the float
// world point allows, even far from the origin.
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    glm::dvec2 size(pixelSize());
    double halfH = HalfHeight();
    double halfW = halfH * size.x / size.y;
    // Pixels become -1..1 across the screen. At 1920x1080 and size 5, halfW is 8.89; x = 1440
    // gives nx = 0.5, which is 4.44 units right of the axis.
    double nx = static_cast<double>(screen.x) / size.x * 2.0 - 1.0;
    double ny = static_cast<double>(screen.y) / size.y * 2.0 - 1.0;
    const Transform& t = transform();
    glm::dquat q(t.rotation());
    return glm::vec3(glm::dvec3(t.position()) + q * glm::dvec3(nx * halfW, ny * halfH, screen.z));
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::dvec2 size(pixelSize());
    double halfH = HalfHeight();
    double halfW = halfH * size.x / size.y;
    const Transform& t = transform();
    // Undoes ScreenToWorldPoint in reverse order: the position comes off first, then the rotation.
    // Scale is left out in both, or a round trip would not return to its pixel.
    glm::dvec3 local =
        glm::inverse(glm::dquat(t.rotation())) * (glm::dvec3(world) - glm::dvec3(t.position()));
    return glm::vec3((local.x / halfW + 1.0) * 0.5 * size.x, (local.y / halfH + 1.0) * 0.5 * size.y, local.z);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    Ray ray;
    ray.origin = ScreenToWorldPoint(glm::vec3(screen, nearClipPlane));
    // Every screen point gets the same direction, as an orthographic view has parallel rays; only
    // the origin moves. The fields are set directly, so Ray's normalizing constructor is not
    // involved.
    ray.direction = transform().forward();
    return ray;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    // The flip is applied after the inverse, in camera space: a point 10 units ahead ends at z =
    // -10.
    return flipZ * glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
    float halfH = HalfHeight();
    float halfW = halfH * aspect();
    // The planes are distances ahead, matching the flipped z: depth nearClipPlane lands on -1 and
    // farClipPlane on 1. Equal planes would divide by zero.
    return glm::ortho(-halfW, halfW, -halfH, halfH, nearClipPlane, farClipPlane);
}

Tween Camera::TweenOrthoSize(float to, float duration) {
    // Both lambdas hold a plain pointer to this camera, so they must not be called once it is
    // gone.
    return runtime().tweens().OrthoSize(
        *this, [this] { return orthographicSize; }, [this](float v) { orthographicSize = v; }, to, duration);
}

}  // namespace fizz
