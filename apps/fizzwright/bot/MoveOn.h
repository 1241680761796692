// The bot's move-on: once a restaurant is finished it saves up for the map's price, then opens
// the franchise map with the map button and presses the move-on button, as a player would.
#pragma once

#include "engine/core/Object.h"

namespace fizz {

class MapButtonHandler;
class Runtime;
class Scene;

class MoveOn {
public:
    // Called by the autoplay bot before it looks for upgrades. True when this step belongs to
    // moving on: a press of the map or move-on button, or saving up for the price.
    bool Step(Runtime& runtime);

private:
    // Whether the scene has a map button, revealed or not. The one found is held: while it is
    // still there, the answer stands without a walk over the scene (and its inactive objects) at
    // every step of saving up.
    bool HasMapButton(Scene& scene);
    Ref<MapButtonHandler> mapButton_;
};

}  // namespace fizz
