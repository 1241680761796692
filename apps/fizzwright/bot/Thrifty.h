// balance --bot thrifty: a player who saves up. It picks the offer that adds the most revenue per
// coin (bot/Offers), waits until the wallet covers it and buys it the way a finger would: a tap on
// the controller or marker, then the panel's button. Nothing cheaper is bought in the meantime.
#pragma once

#include "apps/fizzwright/bot/MoveOn.h"
#include "apps/fizzwright/bot/UnlockMoves.h"
#include "engine/core/Object.h"

namespace fizz {

class GameObject;
class Runtime;

class Thrifty {
public:
    // As the greedy bot: about a quarter of a second between noticing, tapping and pressing.
    static constexpr int kFramesBetweenSteps = 15;

    // Called once after every frame of the run.
    void Frame(Runtime& runtime);

private:
    enum class Pending { None, Upgrade, Unlock };
    Pending pending_ = Pending::None;
    Ref<GameObject> target_;  // tapped, its panel waiting for the button press
    int wait_ = 0;
    UnlockMoves unlocks_;
    MoveOn moveOn_;
};

}  // namespace fizz
