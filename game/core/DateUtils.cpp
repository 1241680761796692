// Whole seconds since the epoch, narrowed to the signed 32-bit count the game keeps.
#include "game/core/DateUtils.h"

#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace fizz {

int32_t DateUtils::EpochTime() {
    if (Runtime* rt = Runtime::Current()) return EpochTime(rt->clock());
    return EpochTime(SystemClock());
}

int32_t DateUtils::EpochTime(const Clock& clock) {
    const int64_t seconds = clock.NowUtcSeconds();
    // Past 2038 (or before 1901) the count no longer fits; it stays at the end of the range
    // rather than wrapping to a time decades away.
    if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (seconds < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

}  // namespace fizz
