// The move-on step: the map button while the map panel is closed, then the move-on button. A
// finished restaurant with a next one makes the bot save up for the price instead of buying
// upgrades, as long as it can reach the map (a map button not revealed yet keeps it playing on).
#include "apps/fizzwright/bot/MoveOn.h"

#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/progression/SceneMapHandler.h"

namespace fizz {

bool MoveOn::Step(Runtime& runtime) {
    SceneMapHandler* map = runtime.FindInstance<SceneMapHandler>();
    if (!map || !map->hasEnded || !map->HasNextScene()) return false;
    if (map->IsMovingOn()) return true;
    Scene* scene = runtime.activeScene();
    const bool hasMapButton = scene && HasMapButton(*scene);
    MapButtonHandler* mapButton = runtime.FindInstance<MapButtonHandler>();  // only a revealed one
    if (hasMapButton && !mapButton) return false;
    Button* moveOn = map->buttonUpgrade.get();
    if (!moveOn) return false;
    if (!moveOn->interactable) return true;  // saving up for the price
    if (moveOn->CanBePressed()) {
        moveOn->Press();
        return true;
    }
    GameObject* panel = map->openPanel.get();
    if (!panel || panel->activeInHierarchy()) return true;  // opening: the button shows next step
    Button* open = mapButton ? mapButton->gameObject().GetComponent<Button>() : nullptr;
    if (open && open->CanBePressed()) open->Press();
    else map->OpenPanel();  // a scene without a map button: the panel as its button would open it
    return true;
}

bool MoveOn::HasMapButton(Scene& scene) {
    if (const MapButtonHandler* held = mapButton_.get(); held && &held->gameObject().scene() == &scene) return true;
    mapButton_ = scene.FindObjectOfType<MapButtonHandler>(true);
    return mapButton_.get() != nullptr;
}

}  // namespace fizz
