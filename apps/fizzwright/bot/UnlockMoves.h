// The bot's opening and unlock moves: it presses the opening panel's button, taps the boxes on
// offer, and buys an offered ground marker it can afford, through the unlock panel's button.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"

namespace fizz {

class GroundUnlocker;
class Runtime;

class UnlockMoves {
public:
    // One move, if there is one to make. `cheapestUpgrade` is the price of the station upgrade
    // the bot would buy otherwise (INT64_MAX for none): a marker costing more waits, as a player
    // buys the cheaper thing first. Returns true when it moved.
    bool Step(Runtime& runtime, int64_t cheapestUpgrade);

private:
    Ref<GroundUnlocker> opened_;  // tapped, the unlock panel waiting for the press
};

}  // namespace fizz
