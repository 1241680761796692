// The move-on step: the map button while the map panel is closed, then the move-on button. A
// restaurant whose map button is not revealed yet keeps the bot where it is, as it keeps a player.
#include "apps/fizzwright/bot/MoveOn.h"

#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/core/MoneyHandler.h"
#include "game/progression/SceneMapHandler.h"

namespace fizz {

bool MoveOn::Step(Runtime& runtime) {
    SceneMapHandler* map = runtime.FindInstance<SceneMapHandler>();
    if (!map || !map->hasEnded || map->IsMovingOn() || !map->HasNextScene()) return false;
    Button* moveOn = map->buttonUpgrade.get();
    if (!moveOn || !moveOn->interactable) return false;
    if (moveOn->CanBePressed()) return moveOn->Press();
    GameObject* panel = map->openPanel.get();
    if (!panel || panel->activeInHierarchy()) return false;
    MapButtonHandler* mapButton = runtime.FindInstance<MapButtonHandler>();
    Button* open = mapButton ? mapButton->gameObject().GetComponent<Button>() : nullptr;
    return open && open->CanBePressed() && open->Press();
}

}  // namespace fizz
