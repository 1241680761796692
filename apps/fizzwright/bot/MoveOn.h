// The bot's move-on: once a restaurant is finished and moving on is affordable, it opens the
// franchise map with the map button and presses the move-on button, as a player would.
#pragma once

namespace fizz {

class Runtime;

class MoveOn {
public:
    // Called by the autoplay bot when it has nothing else to do this step. True when it pressed
    // something (the map button or the move-on button).
    bool Step(Runtime& runtime);
};

}  // namespace fizz
