// The client as its tests open it: off screen (one frame a step at the fixed 1/60 s), on a
// temporary store that is never the player's save, with the game's own content.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "apps/client/ClientOptions.h"

namespace fizz::client {

inline ClientOptions OffScreenOptions(int scene, glm::ivec2 size, unsigned long long seed) {
    ClientOptions options;
    options.scene = scene;
    options.frames = 1;
    options.store.kind = app::StoreChoice::Kind::Temporary;
    options.size = size;
    options.seed = seed;
    options.game = std::string(FIZZ_SOURCE_DIR) + "/content";
    return options;
}

}  // namespace fizz::client
