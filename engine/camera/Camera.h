// The orthographic camera: what part of the world the screen shows, and the conversions between
// screen pixels, world points and rays that taps and world-space panels need.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/camera/Ray.h"
#include "engine/core/Behaviour.h"
#include "engine/media/EnabledList.h"

namespace fizz {

class Runtime;
class Tween;

// Screen points are in pixels with the origin at the bottom left and y growing upwards, as touches
// and the mouse report them; the screen's centre lies on the camera's axis. A depth is the
// distance in world units in front of the camera, along its forward (+Z of its object). The
// camera's own scale does not change what it shows.
class Camera : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // Half the height of the view in world units; the width follows from the screen's shape.
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The first enabled camera on an active object tagged "MainCamera", in the active scene and
    // then among the kept objects; null when there is none. Found among the enabled cameras the
    // runtime lists (the client asks every frame), walking a scene only when it has two.
    static Camera* main();
    static Camera* FindMain(Runtime& runtime);

    // Screen size in pixels, never below 1x1 (a minimised window must not divide by zero).
    glm::vec2 pixelSize() const;
    float aspect() const;  // width over height

    // The ray starts on the near plane and runs along the camera's forward.
    Ray ScreenPointToRay(glm::vec2 screen) const;
    // (x pixels, y pixels, depth) -> world point.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // world point -> (x pixels, y pixels, depth); the depth is negative behind the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    // For the renderer, in OpenGL's conventions: camera space has x right, y up and looks down
    // -z (so this matrix mirrors, as the camera sees along +Z); clip space runs -1..1 on every axis.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    // Animates orthographicSize (scaled time, the tween library's default ease).
    Tween TweenOrthoSize(float to, float duration);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float HalfHeight() const;

    EnabledList<Camera>::Place place_;  // in the runtime's MediaRegistry while enabled
};

}  // namespace fizz
