// App-wide switches the game sets and the client honours: the frame-rate target and whether a
// touch also arrives as a mouse press. They live as long as the runtime, across scene loads.
#pragma once

#include "engine/core/Scene.h"

namespace fizz {

class Runtime;

class AppSettings final : public SceneService {
public:
    explicit AppSettings(Scene&) {}

    // The runtime's own settings (kept with the objects that survive scene loads).
    static AppSettings& Of(Runtime& runtime);

    // Frames per second the client aims for; 0 or less leaves the pace to the platform.
    int targetFrameRate = -1;
    // On by default, as on desktop: a touch is also reported as a press of mouse button 0. The
    // game switches it off on phones so that one tap is not seen twice.
    bool simulateMouseWithTouches = true;
};

}  // namespace fizz
