// The short money text, both forms: every worked example, the carries at 999.95 of a unit, the
// decimal (not binary) rounding, negatives, and the end of the suffixes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "game/core/DateUtils.h"
#include "game/core/UtilMath.h"

namespace fizz {
namespace {

struct IntCase {
    int64_t input;
    const char* text;
};

TEST(MoneyText, IntegerForm) {
    const IntCase cases[] = {
        // The worked examples.
        {0, "0"},
        {999, "999"},
        {1000, "1.0K"},
        {1049, "1.0K"},
        {1050, "1.1K"},
        {1250, "1.3K"},
        {15300, "15.3K"},
        {999949, "999.9K"},
        {999950, "1000.0K"},
        {1000000, "1.0M"},
        {1234567, "1.2M"},
        {2500000000LL, "2.5B"},
        {-500, "-500"},
        // Float 2.05 and 1.15 lie below their decimal halves; the text still rounds up.
        {2050, "2.1K"},
        {1150, "1.2K"},
        {1149, "1.1K"},
        {999999, "1000.0K"},
        {999950000, "1000.0M"},
        {16777217, "16.8M"},
        // 10^15 stays at 1000 T: there is no suffix past T.
        {1000000000000000LL, "1000.0T"},
        {1000000000000000000LL, "1000000.0T"},
        {std::numeric_limits<int64_t>::max(), "9223372.0T"},
        // Below 1000 every negative value keeps the general format, however large.
        {-1, "-1"},
        {-999999, "-999999"},
        {-1500, "-1500"},
        {-123456789, "-1.234568E+08"},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilMath::ConvertToKFormat(c.input), c.text) << c.input;
}

struct FloatCase {
    float input;
    const char* text;
};

TEST(MoneyText, FloatForm) {
    const FloatCase cases[] = {
        {12.5f, "12.5"},         {1500.7f, "1.5K"},      {0.0f, "0"},       {-0.0f, "0"},
        {0.1f, "0.1"},           {-0.5f, "-0.5"},        {121.0f, "121"},   {999.99f, "999.99"},
        {999.9999f, "999.9999"}, {1234.5678f, "1.2K"},   {1000.0f, "1.0K"}, {999950.0f, "1000.0K"},
        {1.0e15f, "1000.0T"},    {16777216.0f, "16.8M"},
    };
    for (const auto& c : cases) EXPECT_EQ(UtilMath::ConvertToKFormat(c.input), c.text) << c.input;
    EXPECT_EQ(UtilMath::ConvertToKFormat(std::nanf("")), "NaN");
}

TEST(MoneyText, PlainIntegersUseTheIntegerForm) {
    // An int compares as an integer (999 stays below 1000 whatever float it becomes).
    EXPECT_EQ(UtilMath::ConvertToKFormat(1050), "1.1K");
    EXPECT_EQ(UtilMath::ConvertToKFormat(int32_t{-42}), "-42");
}

TEST(EpochTime, WholeSecondsFromTheRuntimesClock) {
    auto clock = std::make_shared<ManualClock>(1000000000);  // 2001-09-09 01:46:40 UTC
    RuntimeOptions options;
    options.clock = clock;
    Runtime rt(options);
    EXPECT_EQ(DateUtils::EpochTime(), 1000000000);
    clock->Advance(1.75);
    EXPECT_EQ(DateUtils::EpochTime(), 1000000001);
    // Past 2038 the 32-bit count stays at its end rather than wrapping to 1901.
    clock->Set(int64_t{1} << 32);
    EXPECT_EQ(DateUtils::EpochTime(), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace fizz
