// Unix time in whole seconds, as the ad layer's timing keeps it.
#pragma once

#include <cstdint>

namespace fizz {

class Clock;

struct DateUtils {
    // Seconds since 1970-01-01 00:00:00 UTC by the running runtime's clock (the system clock
    // when no runtime runs).
    static int32_t EpochTime();
    static int32_t EpochTime(const Clock& clock);
};

}  // namespace fizz
