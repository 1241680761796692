// The UTC clock: the day of the month across month, year and leap-day boundaries, and the
// manual clock that tests and the simulator set and advance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Clock.h"

namespace fizz {
namespace {

TEST(Clock, DayOfMonthFollowsTheUtcCalendar) {
    struct Case {
        int64_t utc;
        int day;
        const char* when;
    };
    const std::vector<Case> cases = {
        {0, 1, "1970-01-01 00:00:00"},
        {-1, 31, "1969-12-31 23:59:59"},
        {1704067199, 31, "2023-12-31 23:59:59"},
        {1704067200, 1, "2024-01-01 00:00:00"},
        {1709164799, 28, "2024-02-28 23:59:59"},
        {1709164800, 29, "2024-02-29 00:00:00 (leap day)"},
        {1709251199, 29, "2024-02-29 23:59:59"},
        {1709251200, 1, "2024-03-01 00:00:00"},
        {1677628799, 28, "2023-02-28 23:59:59 (no leap day)"},
        {1677628800, 1, "2023-03-01 00:00:00"},
        {951825600, 29, "2000-02-29 12:00:00 (a leap century)"},
        {4107499200, 28, "2100-02-28 12:00:00"},
        {4107542400, 1, "2100-03-01 00:00:00 (a century without a leap day)"},
        {1777593599, 30, "2026-04-30 23:59:59"},
        {1777593600, 1, "2026-05-01 00:00:00"},
        {2147483648, 19, "2038-01-19 03:14:08 (past 32-bit seconds)"},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        clock.Set(c.utc);
        EXPECT_EQ(clock.NowUtcSeconds(), c.utc);
        EXPECT_EQ(clock.DayOfMonthUtc(), c.day);
    }
}

TEST(Clock, AManualClockAddsFrameStepsWithoutDrift) {
    ManualClock clock(1709164790);  // 2024-02-28 23:59:50
    for (int f = 0; f < 600; ++f) clock.Advance(1.0 / 60.0);
    EXPECT_EQ(clock.NowUtcSeconds(), 1709164800);  // exactly ten seconds on, past midnight
    EXPECT_EQ(clock.DayOfMonthUtc(), 29);
    clock.Advance(std::numeric_limits<double>::quiet_NaN());
    clock.Advance(std::numeric_limits<double>::infinity());
    clock.Advance(0.5);
    clock.Advance(0.5);
    EXPECT_EQ(clock.NowUtcSeconds(), 1709164801);  // broken steps are ignored, not carried
    clock.Advance(-86400.0);
    EXPECT_EQ(clock.DayOfMonthUtc(), 28);
}

TEST(Clock, TheSystemClockReadsTheWallClock) {
    SystemClock clock;
    // After 2025-01-01 and before 2100: the machine's clock, in seconds rather than milliseconds.
    EXPECT_GT(clock.NowUtcSeconds(), 1735689600);
    EXPECT_LT(clock.NowUtcSeconds(), 4102444800);
    int day = clock.DayOfMonthUtc();
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
}

}  // namespace
}  // namespace fizz
