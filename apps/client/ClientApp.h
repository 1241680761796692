// The game client: opens the window (or an off-screen surface), runs the game's frames, feeds
// the player's input in, draws and plays what the scene holds.
#pragma once

#include "apps/client/ClientOptions.h"

namespace fizz::client {

// Returns the process exit code: 0 after a normal run, 2 for a wrong argument (a path that
// cannot be what it names, a scene not in the list), 1 when something else could not start.
int RunClient(const ClientOptions& options);

}  // namespace fizz::client
