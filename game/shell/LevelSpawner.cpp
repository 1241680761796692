// The level preparation: clean-up of the parent's children, then a random theme for the ground
// material, the scene's sky and its fog colour.
#include "game/shell/LevelSpawner.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/RenderSettings.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"

namespace fizz {

// Prepares the scene whenever the bus raises OnPrepareLevel: the children of Garbage are
// destroyed, then one random index selects the sky and the colour that ground and fog share. Start
// asks the bus for a preparation itself, so the first one needs no other trigger. The handlers are
// attached only while the component is enabled; with no bus nothing is subscribed and Start does
// nothing.
void LevelSpawner::OnEnable() {
    EventManager* bus = EventManager::Instance();
    if (!bus) return;
    subscriptions_.Add(bus->OnPrepareLevel, this, &LevelSpawner::PrepareLevel);
    subscriptions_.Add(bus->OnMiniGame, this, &LevelSpawner::MiniGame);
    subscriptions_.Add(bus->LevelCompleted, this, &LevelSpawner::Completed);
}

void LevelSpawner::OnDisable() { subscriptions_.Clear(); }

void LevelSpawner::Start() {
    if (EventManager* bus = EventManager::Instance()) bus->PrepareLevel();
}

void LevelSpawner::PrepareLevel() {
    ClearGarbage();
    PickTheme();
}

void LevelSpawner::ClearGarbage() {
    Transform* garbage = Garbage.get();
    if (!garbage) return;
    // A copy: a destroyed child's hooks may reparent others while we walk.
    std::vector<Transform*> children = garbage->children();
    for (Transform* child : children) child->gameObject().Destroy();
}

void LevelSpawner::PickTheme() {
    // Each sky index must also be a valid colour index: 3 skies with 2 colours are refused, while
    // spare colours do no harm. The console line appears once per component, but the theme is set
    // to -1 each time.
    if (Skybox.empty() || groundColor.size() < Skybox.size()) {
        if (!warnedThemes_) {
            runtime().console().Log(fmt::format(
                "LevelSpawner on \"{}\": {} skies and {} ground colours; every sky needs a ground colour, "
                "so the scene keeps its own colours",
                gameObject().name, Skybox.size(), groundColor.size()));
            warnedThemes_ = true;
        }
        currentTheme_ = -1;
        return;
    }
    // Drawn from the skies alone: with 3 skies and 5 colours the index is 0, 1 or 2.
    const int index = runtime().random().Range(0, static_cast<int>(Skybox.size()));
    const glm::vec4 color = groundColor[static_cast<size_t>(index)];
    if (matGround) matGround->SetColor(kGroundColorProperty, color);
    RenderSettings& render = RenderSettings::Of(scene());
    render.skybox = Skybox[static_cast<size_t>(index)];
    render.fogColor = color;
    currentTheme_ = index;
}

void LevelSpawner::Register(TypeRegistry& registry) {
    registry.Behaviour<LevelSpawner>("LevelSpawner")
        .Field("Garbage", &LevelSpawner::Garbage)
        .Field("matGround", &LevelSpawner::matGround)
        .Field("Skybox", &LevelSpawner::Skybox)
        .Field("groundColor", &LevelSpawner::groundColor);
}

}  // namespace fizz
