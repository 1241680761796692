// The pose an agent takes once it has arrived at a station; customers and workers each turn it
// into their own animation flags.
#pragma once

#include <cstdint>

namespace fizz {

enum class OnArriveAnimations : int32_t {
    Stand = 0,
    Eat = 1,
    Clean = 2,
    Work = 3,
    Sit = 4,
};

}  // namespace fizz
