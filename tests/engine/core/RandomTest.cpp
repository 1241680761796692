// The runtime's seedable generator: repeatable sequences, the bounds of both ranges, and what
// empty and reversed ranges give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace fizz {
namespace {

std::vector<uint32_t> Draws(Random& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(Random, ASeedGivesTheSameSequenceEveryTime) {
    Random a(42), b(42), c(43);
    auto first = Draws(a, 100);
    EXPECT_EQ(first, Draws(b, 100));
    EXPECT_NE(first, Draws(c, 100));
    a.Seed(42);
    EXPECT_EQ(first, Draws(a, 100));  // reseeding starts over
    // Recorded runs (`simulate --seed`) depend on these never changing between builds or platforms.
    Random pinned(1);
    EXPECT_EQ(Draws(pinned, 3), (std::vector<uint32_t>{0x8ff1fa57u, 0x7cf304cau, 0xadd1a1e7u}));
}

TEST(Random, TheRuntimeSeedsItsGeneratorFromItsOptions) {
    RuntimeOptions options;
    options.seed = 7;
    Runtime a(options), b(options);
    Random expected(7);
    for (int i = 0; i < 20; ++i) {
        int want = expected.Range(0, 1000);
        EXPECT_EQ(a.random().Range(0, 1000), want);
        EXPECT_EQ(b.random().Range(0, 1000), want);
    }
}

TEST(Random, IntegerRangesIncludeTheMinimumAndExcludeTheMaximum) {
    struct Case {
        int min, max;
        std::set<int> all;  // every value the range can give (all seen in 2,000 draws)
    };
    const std::vector<Case> cases = {
        {0, 6, {0, 1, 2, 3, 4, 5}},
        {-3, 2, {-3, -2, -1, 0, 1}},
        {5, 6, {5}},
        {5, 5, {5}},                 // empty: the minimum, and no draw is used
        {6, 0, {0, 1, 2, 3, 4, 5}},  // reversed: as Range(0, 6)
        {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        Random r(3);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(r.Range(c.min, c.max));
        EXPECT_EQ(seen, c.all);
    }
    Random wide(3);
    for (int i = 0; i < 1000; ++i) wide.Range(INT_MIN, INT_MAX);  // the widest span does not overflow
}

TEST(Random, AReversedRangeDrawsAsTheOrderedOne) {
    Random a(9), b(9);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.Range(10, 0), b.Range(0, 10));
        EXPECT_EQ(a.Range(3.0f, -1.0f), b.Range(-1.0f, 3.0f));
    }
    Random empty(9), untouched(9);
    EXPECT_EQ(empty.Range(5, 5), 5);
    EXPECT_EQ(empty.NextUInt(), untouched.NextUInt());
}

TEST(Random, FloatRangesAreClosedAtBothEnds) {
    struct Case {
        float low, high;
    };
    const std::vector<Case> cases = {{0.0f, 1.0f}, {0.1f, 0.3f},   {-1000.0f, 999.9f},
                                     {2.5f, 2.5f}, {-7.3f, -7.2f}, {1e-3f, 1e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(Random::MapToRange(0u, c.low, c.high), c.low);
        EXPECT_EQ(Random::MapToRange(UINT32_MAX, c.low, c.high), c.high);  // exactly, despite rounding
        Random r(11);
        for (int i = 0; i < 1000; ++i) {
            float v = r.Range(c.low, c.high);
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
        }
    }
    // Many random ranges: the top draw never rounds past the top.
    Random ends(5);
    for (int i = 0; i < 10000; ++i) {
        float a = ends.Range(-1000.0f, 1000.0f), b = ends.Range(-1000.0f, 1000.0f);
        if (a > b) std::swap(a, b);
        ASSERT_LE(Random::MapToRange(UINT32_MAX, a, b), b) << a << ".." << b;
    }
}

TEST(Random, ValueSpreadsOverZeroToOne) {
    Random r(2);
    int buckets[4] = {};
    for (int i = 0; i < 4000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ++buckets[std::min(3, static_cast<int>(v * 4.0f))];
    }
    for (int count : buckets) EXPECT_NEAR(count, 1000, 150);
}

}  // namespace
}  // namespace fizz
