// The developer keys (free money, the next tutorial step, the register's animation, ...): a key
// counts only in developer mode, so a player's window never grants money on Space.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace fizz {

inline bool DeveloperKeyDown(Runtime& runtime, Key key) {
    return runtime.developerMode() && runtime.input().GetKeyDown(key);
}

}  // namespace fizz
