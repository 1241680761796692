// simulate --autoplay: a bot that opens the restaurant, unlocks what it can afford and buys
// station upgrades the way a player does. When a
// controller's arrow shows, it taps the controller, and a moment later presses the station
// panel's buy button. Once a restaurant is finished and the next one affordable, it moves on.
// Its shop and boost moves are in bot/ShopMoves.
#pragma once

#include "bot/MoveOn.h"
#include "bot/ShopMoves.h"
#include "bot/UnlockMoves.h"
#include "engine/core/Object.h"

namespace fizz {

class ButtonBaseClass;
class Runtime;

class Autoplay {
public:
    // About a quarter of a second at 60 frames a second: between noticing an arrow, tapping the
    // controller and pressing buy, as a quick player would.
    static constexpr int kFramesBetweenSteps = 15;

    // Called once after every frame of the run.
    void Frame(Runtime& runtime);

private:
    ShopMoves shop_;  // the shop offers and the boosts' free uses
    Ref<ButtonBaseClass> opened_;  // tapped, its panel waiting for the buy press
    int wait_ = 0;
    UnlockMoves unlocks_;
    MoveOn moveOn_;
};

}  // namespace fizz
