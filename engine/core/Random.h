// The runtime's one seedable random generator; the same seed gives the same numbers on every platform.
#pragma once

#include <cstdint>

namespace fizz {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextUInt();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    float Value() { return Range(0.0f, 1.0f); }

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace fizz
