// The four-lane matrix products give glm's results to the bit, for ordinary values and for the
// ones where an order or a shortcut would show: signed zeros, tiny and huge values, infinities.
// A NaN stays a NaN (which of two NaNs' payloads comes out is the processor's choice).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/core/MatrixMath.h"

namespace fizz {
namespace {

float AnyFloat(std::mt19937& rng) {
    static const float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-40f, -1e-40f, 3.4e38f, -3.4e38f,
                                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 1e-7f, 16777217.0f};
    std::uniform_int_distribution<int> pick(0, 3);
    if (pick(rng) == 0) return kSpecial[std::uniform_int_distribution<size_t>(0, std::size(kSpecial) - 1)(rng)];
    return std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
}

glm::mat4 AnyMatrix(std::mt19937& rng, bool special) {
    glm::mat4 m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = special ? AnyFloat(rng) : std::uniform_real_distribution<float>(-10.0f, 10.0f)(rng);
    return m;
}

// Bit for bit, or NaN where glm gives NaN.
template <class V>
bool Same(const V& mine, const V& glms) {
    for (int i = 0; i < V::length(); ++i) {
        const float x = reinterpret_cast<const float*>(&mine)[i], y = reinterpret_cast<const float*>(&glms)[i];
        if (std::isnan(y) ? !std::isnan(x) : std::memcmp(&x, &y, sizeof(float)) != 0) return false;
    }
    return true;
}

TEST(MatrixMath, ProductsAreGlmsToTheBit) {
    std::mt19937 rng(7);
    for (bool special : {false, true}) {
        for (int i = 0; i < 2000; ++i) {
            const glm::mat4 a = AnyMatrix(rng, special), b = AnyMatrix(rng, special);
            const glm::mat4 mine = ProductLikeGlm(a, b), glms = a * b;
            for (int c = 0; c < 4; ++c) ASSERT_TRUE(Same(mine[c], glms[c])) << "special " << special << ", case " << i;
            const glm::vec4 v(AnyFloat(rng), AnyFloat(rng), AnyFloat(rng), special ? AnyFloat(rng) : 1.0f);
            const glm::vec4 applied = ApplyLikeGlm(a, v), glmApplied = a * v;
            ASSERT_TRUE(Same(applied, glmApplied)) << "special " << special << ", case " << i;
        }
    }
}

}  // namespace
}  // namespace fizz
