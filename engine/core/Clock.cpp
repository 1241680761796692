// UTC wall-clock time: the system's, or a manual one that tests and the simulator set and advance.
#include "engine/core/Clock.h"

#include <chrono>

namespace fizz {

int64_t SystemClock::NowUtcSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int Clock::DayOfMonthUtc() const {
    // Civil-from-days (proleptic Gregorian), so no time-zone or locale state is involved.
    int64_t s = NowUtcSeconds();
    int64_t z = (s >= 0 ? s : s - 86399) / 86400 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    return static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
}

}  // namespace fizz
