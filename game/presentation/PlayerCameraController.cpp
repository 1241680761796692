// The camera's fit (the width, and the height too in a landscape window), its smoothed follow and
// the opening panel's closer view.
#include "game/presentation/PlayerCameraController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/AppSettings.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"

namespace fizz {

PlayerCameraController* PlayerCameraController::Instance() { return SingleInstance<PlayerCameraController>(); }

float PlayerCameraController::FitOrthographicSize(float span, float aspect) {
    // The orthographic size is half the view's height; the view is aspect x 2 x size wide.
    return span / (2.0f * aspect);
}

float PlayerCameraController::HeightFitOrthographicSize(glm::vec3 top, glm::vec3 bottom, glm::vec3 eye,
                                                        glm::vec3 up) {
    // An orthographic view shows a point at its offset along the screen's up direction from the
    // camera, whatever its depth; the view is twice the size high, centred on the camera.
    return std::max(std::abs(glm::dot(top - eye, up)), std::abs(glm::dot(bottom - eye, up)));
}

glm::vec3 PlayerCameraController::SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity,
                                             float smoothTime, float deltaTime) {
    // The spring's exact solution e^-x replaced by its usual polynomial approximation, which is
    // stable for any frame time; a zero smoothing time would divide by zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 next = target + (change + temp) * decay;
    // A spring that is critically damped never passes its target; the approximation could.
    if (glm::dot(target - current, next - target) > 0.0f) {
        next = target;
        velocity = glm::vec3(0.0f);
    }
    return next;
}

void PlayerCameraController::Awake() {
    AppSettings& app = AppSettings::Of(runtime());
    app.targetFrameRate = kTargetFrameRate;
#if defined(__ANDROID__) || defined(__APPLE__)
    // On phones input code sees touches only, so one tap is not also a mouse press.
    app.simulateMouseWithTouches = false;
#endif
    // Fitted once, from the screen the app reported before the scene was created; a later change
    // of the screen's shape is not followed.
    if (Camera* cam = camera.get()) {
        Fit(*cam);
    } else {
        runtime().console().Log(fmt::format(
            "PlayerCameraController on \"{}\": no Camera is set; nothing is fitted or zoomed", gameObject().name));
    }
    cameraTransform = &transform();
}

void PlayerCameraController::Fit(Camera& cam) {
    if (!Apos || !Bpos) {
        camorthsize = cam.orthographicSize;
        runtime().console().Log(fmt::format(
            "PlayerCameraController on \"{}\": Apos or Bpos is not set; the camera keeps size {}", gameObject().name,
            camorthsize));
        return;
    }
    const glm::vec3 a = Apos->position(), b = Bpos->position();
    const float span = glm::length(glm::vec2(a.x - b.x, a.y - b.y));
    float fitted = FitOrthographicSize(span, cam.aspect());
    if (!(fitted > 0.0f) || !std::isfinite(fitted)) {
        camorthsize = cam.orthographicSize;
        runtime().console().Log(fmt::format(
            "PlayerCameraController on \"{}\": Apos and Bpos are {} apart; the camera keeps size {}",
            gameObject().name, span, camorthsize));
        return;
    }
    // A wide window fitted to the width alone shows a strip too low for the restaurant (at 960x540
    // the counter at the back and the door at the front fall outside it), so there the camera takes
    // the larger of the two fits. A portrait window keeps the width fit exactly.
    if (cam.aspect() > 1.0f && (landscapeTop || landscapeBottom)) {
        if (!landscapeTop || !landscapeBottom) {
            runtime().console().Log(fmt::format(
                "PlayerCameraController on \"{}\": only one of landscapeTop and landscapeBottom is set; a "
                "landscape window fits the width only",
                gameObject().name));
        } else {
            const Transform& eye = cam.transform();
            const float high = HeightFitOrthographicSize(landscapeTop->position(), landscapeBottom->position(),
                                                         eye.position(), eye.up());
            if (std::isfinite(high)) fitted = std::max(fitted, high);
        }
    }
    camorthsize = fitted;
    cam.orthographicSize = fitted;
}

void PlayerCameraController::OnEnable() {
    // The level events reach the camera, which has nothing to do on them.
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->LevelCompleted, this, &PlayerCameraController::DoNothing);
        subscriptions_.Add(bus->LevelFailed, this, &PlayerCameraController::DoNothing);
        subscriptions_.Add(bus->OnPrepareLevel, this, &PlayerCameraController::DoNothing);
        subscriptions_.Add(bus->OnMiniGame, this, &PlayerCameraController::DoNothing);
    }
}

void PlayerCameraController::OnDisable() { subscriptions_.Clear(); }

void PlayerCameraController::Start() {
    if (CameraTarget) return;
    GameObject& target = scene().CreateObject("Camera Target");
    dummyTarget = &target.transform();
    CameraTarget = dummyTarget;
}

void PlayerCameraController::Update() {
    if (isfollowing && CameraTarget && cameraTransform) Follow(time().deltaTime);
}

void PlayerCameraController::Follow(float deltaTime) {
    Transform& self = *cameraTransform;
    const Transform& target = *CameraTarget;
    const glm::quat yaw = glm::angleAxis(glm::radians(OrbitalAngle), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat pitch = glm::angleAxis(glm::radians(ElevationAngle), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 offset = yaw * pitch * glm::vec3(0.0f, 0.0f, -FollowDistance);
    switch (CameraMode) {
        case CameraModes::Follow: desiredPosition = target.position() + target.rotation() * offset; break;
        case CameraModes::Isometric: desiredPosition = target.position() + offset; break;
        case CameraModes::Free: break;
    }
    if (MovementSmoothing) {
        const float smoothTime = MovementSmoothingValue * time().fixedDeltaTime;
        glm::vec3 p = SmoothDamp(self.position(), desiredPosition, currentVelocity, smoothTime, deltaTime);
        const float t = std::clamp(deltaTime * SmoothSpeed, 0.0f, 1.0f);
        self.SetPosition(p + (desiredPosition - p) * t);
    } else {
        self.SetPosition(desiredPosition);
    }
    if (RotationSmoothing) {
        const glm::quat from = self.rotation();
        self.LookAt(target.position());
        const float t = std::clamp(RotationSmoothingValue * deltaTime, 0.0f, 1.0f);
        self.SetRotation(glm::slerp(from, self.rotation(), t));
    } else {
        self.LookAt(target.position());
    }
}

void PlayerCameraController::FadeOut() {
    if (Camera* cam = camera.get()) cam->orthographicSize = camorthsize - kCloserBy;
    ElevationAngle = kOpeningElevation;
}

void PlayerCameraController::FadeIn() {
    if (Camera* cam = camera.get()) cam->TweenOrthoSize(camorthsize, kFadeInSeconds);
    runtime().tweens().Float(
        ElevationAngle, kOpenedElevation, kFadeInSeconds,
        [self = Ref<PlayerCameraController>(this)](float v) {
            if (PlayerCameraController* c = self.get()) c->ElevationAngle = v;
        },
        this);
}

void PlayerCameraController::Register(TypeRegistry& registry) {
    registry.Enum<CameraModes>(
        {{"Follow", CameraModes::Follow}, {"Isometric", CameraModes::Isometric}, {"Free", CameraModes::Free}});
    registry.Behaviour<PlayerCameraController>("PlayerCameraController")
        .Field("Camera", &PlayerCameraController::camera)
        .Field("CameraTarget", &PlayerCameraController::CameraTarget)
        .Field("Apos", &PlayerCameraController::Apos)
        .Field("Bpos", &PlayerCameraController::Bpos)
        .Field("landscapeTop", &PlayerCameraController::landscapeTop)
        .Field("landscapeBottom", &PlayerCameraController::landscapeBottom)
        .Field("CameraMode", &PlayerCameraController::CameraMode)
        .Field("isfollowing", &PlayerCameraController::isfollowing)
        .Field("FollowDistance", &PlayerCameraController::FollowDistance)
        .Field("ElevationAngle", &PlayerCameraController::ElevationAngle)
        .Field("OrbitalAngle", &PlayerCameraController::OrbitalAngle)
        .Field("MovementSmoothing", &PlayerCameraController::MovementSmoothing)
        .Field("MovementSmoothingValue", &PlayerCameraController::MovementSmoothingValue)
        .Field("SmoothSpeed", &PlayerCameraController::SmoothSpeed)
        .Field("RotationSmoothing", &PlayerCameraController::RotationSmoothing)
        .Field("RotationSmoothingValue", &PlayerCameraController::RotationSmoothingValue);
}

}  // namespace fizz
