// Registers the camera with the scene-file loader.
#include "engine/camera/Camera.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void RegisterCameraTypes(TypeRegistry& r) {
    r.Behaviour<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane);
}

}  // namespace fizz
