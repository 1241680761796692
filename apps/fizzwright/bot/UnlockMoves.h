// The bot's opening and unlock moves: it presses the opening panel's button, taps the boxes on
// offer, and buys an offered ground marker it can afford, through the unlock panel's button.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace fizz {

class GroundUnlocker;
class Runtime;
class UnlockerBaseClass;

class UnlockMoves {
public:
    // One move, if there is one to make. `cheapestUpgrade` is the price of the station upgrade
    // the bot would buy otherwise (INT64_MAX for none): a marker costing more waits, as a player
    // buys the cheaper thing first. Returns true when it moved.
    bool Step(Runtime& runtime, int64_t cheapestUpgrade);

private:
    // What each unlocker of the handler's list is, worked out once for the list (it changes only
    // with the scene): the bot looks at them every few frames.
    enum class Kind { Opening, Box, Marker, Other };
    struct Classified {
        const UnlockerBaseClass* unlocker;
        Kind kind;
    };
    void Classify(Runtime& runtime, const std::vector<Ref<UnlockerBaseClass>>& unlockers);

    Ref<GroundUnlocker> opened_;  // tapped, the unlock panel waiting for the press
    std::vector<Classified> kinds_;
    const Runtime* kindsOfRuntime_ = nullptr;
    uint64_t kindsOfScene_ = 0;
};

}  // namespace fizz
