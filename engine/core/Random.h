// The runtime's one seedable random generator; the same seed gives the same numbers on every platform.
#pragma once

#include <cstdint>

namespace fizz {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextUInt();
    // Uniform integer in [minInclusive, maxExclusive). Range(5, 5) is 5; a reversed range draws
    // as the ordered one does (Range(10, 0) as Range(0, 10)).
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive]; a reversed range draws as the ordered one does.
    float Range(float minInclusive, float maxInclusive);
    float Value() { return Range(0.0f, 1.0f); }

    // Where one 32-bit draw lands in [low, high] (low <= high): 0 gives low, all bits set give high,
    // and no draw lands outside, rounding included.
    static float MapToRange(uint32_t draw, float low, float high);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace fizz
