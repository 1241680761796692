// The scene's sky and fog, which the game's level data recolours and the client draws.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace fizz {

class Material;

class RenderSettings final : public SceneService {
public:
    // The colour property of a sky material that the client paints the sky with.
    static constexpr const char* kSkyColorProperty = "_SkyTint";
    static glm::vec4 DefaultSky() { return glm::vec4(0.55f, 0.78f, 0.92f, 1.0f); }

    explicit RenderSettings(Scene&) {}
    static RenderSettings& Of(Scene& scene) { return scene.Service<RenderSettings>(); }

    Material* skybox = nullptr;
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};

    // The sky material's kSkyColorProperty, else the default sky.
    glm::vec4 SkyColor() const;
};

// Puts the scene file's sky and fog into the scene's render settings when the scene is built.
class SceneRenderSettings final : public Behaviour {
public:
    Material* skybox = nullptr;
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};

protected:
    void Awake() override;
};

}  // namespace fizz
