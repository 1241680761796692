// Float amounts of the tracks (revenues, prices) turned into money: truncated toward zero.
#pragma once

#include <cmath>
#include <cstdint>

namespace fizz {

// As a plain cast would, but a value no 64-bit integer holds (an overgrown revenue, a
// not-a-number multiplier) saturates or reads 0 instead of being undefined.
inline int64_t TruncateToMoney(float amount) {
    if (std::isnan(amount)) return 0;
    if (amount >= 9.2233720e18f) return INT64_MAX;
    if (amount <= -9.2233720e18f) return INT64_MIN;
    return static_cast<int64_t>(amount);
}

}  // namespace fizz
