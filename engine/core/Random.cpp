// The runtime's one seedable random generator; the same seed gives the same numbers on every platform.
#include "engine/core/Random.h"

#include <algorithm>
#include <utility>

namespace fizz {

// PCG32 (permuted congruential generator): small, fast and the same everywhere.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextUInt();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextUInt();
}

uint32_t Random::NextUInt() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive == minInclusive) return minInclusive;
    if (maxExclusive < minInclusive) std::swap(minInclusive, maxExclusive);
    auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform.
    uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
    uint32_t r;
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    return MapToRange(NextUInt(), minInclusive, maxInclusive);
}

float Random::MapToRange(uint32_t draw, float low, float high) {
    float t = static_cast<float>(draw >> 8) / static_cast<float>((1u << 24) - 1u);  // [0, 1]
    // low + (high - low) * 1 can round past high; the range is closed, so hold it there.
    return std::min(low + (high - low) * t, high);
}

}  // namespace fizz
