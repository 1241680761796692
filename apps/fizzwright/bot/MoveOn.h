// The bot's move-on: once a restaurant is finished it saves up for the map's price, then opens
// the franchise map with the map button and presses the move-on button, as a player would.
#pragma once

namespace fizz {

class Runtime;

class MoveOn {
public:
    // Called by the autoplay bot before it looks for upgrades. True when this step belongs to
    // moving on: a press of the map or move-on button, or saving up for the price.
    bool Step(Runtime& runtime);
};

}  // namespace fizz
