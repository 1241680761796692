// The scene's sky and fog.
#include "engine/media/RenderSettings.h"

#include "engine/media/Material.h"

namespace fizz {

glm::vec4 RenderSettings::SkyColor() const {
    // Asks HasColor first, since GetColor's zero for a missing property would replace the default
    // sky.
    if (skybox && skybox->HasColor(kSkyColorProperty)) return skybox->GetColor(kSkyColorProperty);
    return DefaultSky();
}

// Copies once; later changes to these fields do not reach the service.
void SceneRenderSettings::Awake() {
    RenderSettings& settings = RenderSettings::Of(scene());
    settings.skybox = skybox;
    settings.fog = fog;
    settings.fogColor = fogColor;
}

}  // namespace fizz
