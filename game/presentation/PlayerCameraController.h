// The restaurant's camera: the fit at creation (the width, and in a landscape window the height
// too), the smoothed follow of a target in one of three modes, and the closer view while the
// restaurant-opening panel is shown.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class Camera;
class Transform;
class TypeRegistry;

enum class CameraModes { Follow = 0, Isometric = 1, Free = 2 };

class PlayerCameraController : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static PlayerCameraController* Instance();

    static constexpr int kTargetFrameRate = 60;
    static constexpr float kCloserBy = 3.0f;          // FadeOut's step towards the restaurant
    static constexpr float kOpeningElevation = 40.0f;  // FadeOut
    static constexpr float kOpenedElevation = 50.0f;   // FadeIn's end
    static constexpr float kFadeInSeconds = 2.0f;

    Ref<Camera> camera;  // "Camera" in scene files: sized once, at creation
    Ref<Transform> cameraTransform;  // own transform, taken at creation
    Ref<Transform> CameraTarget;
    Ref<Transform> dummyTarget;  // made when the scene gives no target
    Ref<Transform> Apos, Bpos;   // their distance on x and y spans the screen width
    // In a landscape window the width fit alone shows a thin strip of the restaurant; the view is
    // then also made high enough that both these points stand inside it. Portrait windows and a
    // square one fit the width only, with or without them.
    Ref<Transform> landscapeTop, landscapeBottom;
    float camorthsize = 0.0f;
    CameraModes CameraMode = CameraModes::Follow;
    bool isfollowing = false;
    float FollowDistance = 30.0f;
    float ElevationAngle = 30.0f;  // degrees
    float OrbitalAngle = 0.0f;     // degrees
    bool MovementSmoothing = true;
    float MovementSmoothingValue = 25.0f;  // times the fixed physics step
    float SmoothSpeed = 5.0f;
    bool RotationSmoothing = false;
    float RotationSmoothingValue = 5.0f;
    glm::vec3 currentVelocity{0.0f};
    glm::vec3 desiredPosition{0.0f};

    void FadeOut();
    void FadeIn();

    // The fitted size for anchors `span` apart on a screen `aspect` (width over height) wide.
    static float FitOrthographicSize(float span, float aspect);
    // The size that keeps both points inside the view's height, for a camera at `eye` whose
    // screen-up direction is `up`: half the view's height reaches the farther of them.
    static float HeightFitOrthographicSize(glm::vec3 top, glm::vec3 bottom, glm::vec3 eye, glm::vec3 up);
    // One step of a critically damped spring from `current` to `target`.
    static glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                                float deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Fit(Camera& cam);
    void Follow(float deltaTime);
    void DoNothing() {}

    Subscriptions subscriptions_;  // while enabled
};

}  // namespace fizz
