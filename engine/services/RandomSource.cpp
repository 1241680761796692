// The local providers' random sources: seeded (same seed, same run), or a fixed sequence for tests.
#include "engine/services/RandomSource.h"

#include <cassert>
#include <memory>
#include <random>

namespace fizz {

RandomSource SeededRandom(uint32_t seed) {
    // mt19937's output is fixed by the standard; the distributions are not, so the conversion to
    // a float is done here: 24 random bits make every float in [0, 1) exact.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return static_cast<float>((*engine)() >> 8) * (1.0f / 16777216.0f); };
}

RandomSource SequenceRandom(std::vector<float> values) {
    assert(!values.empty());
    auto state = std::make_shared<std::pair<std::vector<float>, size_t>>(std::move(values), 0);
    return [state] {
        const float v = state->first[state->second];
        state->second = (state->second + 1) % state->first.size();
        return v;
    };
}

}  // namespace fizz
