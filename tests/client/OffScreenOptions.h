// The client as its tests open it: off screen (one frame a step at the fixed 1/60 s), on a
// temporary store that is never the player's save, with the game's own content; and without the
// first launch's daily bonus where a test looks at what lies behind it.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "apps/client/ClientOptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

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

// A first launch offers the daily bonus two seconds in, over whatever the test looks at: it goes
// before it opens.
inline void RemoveDailyBonus(Runtime& runtime) {
    if (Scene* scene = runtime.activeScene())
        if (GameObject* bonus = scene->FindByFileId("dailyBonus")) bonus->Destroy();
}

}  // namespace fizz::client
