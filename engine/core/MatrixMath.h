// glm's 4x4 matrix products, four lanes at a time: the same multiplications and additions in the
// same order as glm's own operators, so every result is the same to the bit (signs of zeros, NaNs
// and infinities included), in about a third of the instructions.
#pragma once

#include <glm/glm.hpp>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define FIZZ_MATRIX_LANES 1
#endif

namespace fizz {

// a * b, as glm::operator*(mat4, mat4): each column ((a0 * b0 + a1 * b1) + a2 * b2) + a3 * b3.
inline glm::mat4 ProductLikeGlm(const glm::mat4& a, const glm::mat4& b) {
#ifdef FIZZ_MATRIX_LANES
    const __m128 a0 = _mm_loadu_ps(&a[0][0]), a1 = _mm_loadu_ps(&a[1][0]);
    const __m128 a2 = _mm_loadu_ps(&a[2][0]), a3 = _mm_loadu_ps(&a[3][0]);
    glm::mat4 r;
    for (int c = 0; c < 4; ++c) {
        __m128 v = _mm_mul_ps(a0, _mm_set1_ps(b[c][0]));
        v = _mm_add_ps(v, _mm_mul_ps(a1, _mm_set1_ps(b[c][1])));
        v = _mm_add_ps(v, _mm_mul_ps(a2, _mm_set1_ps(b[c][2])));
        v = _mm_add_ps(v, _mm_mul_ps(a3, _mm_set1_ps(b[c][3])));
        _mm_storeu_ps(&r[c][0], v);
    }
    return r;
#else
    return a * b;
#endif
}

// m * v, as glm::operator*(mat4, vec4): (m0 * v0 + m1 * v1) + (m2 * v2 + m3 * v3).
inline glm::vec4 ApplyLikeGlm(const glm::mat4& m, const glm::vec4& v) {
#ifdef FIZZ_MATRIX_LANES
    const __m128 s01 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&m[0][0]), _mm_set1_ps(v[0])),
                                  _mm_mul_ps(_mm_loadu_ps(&m[1][0]), _mm_set1_ps(v[1])));
    const __m128 s23 = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&m[2][0]), _mm_set1_ps(v[2])),
                                  _mm_mul_ps(_mm_loadu_ps(&m[3][0]), _mm_set1_ps(v[3])));
    glm::vec4 r;
    _mm_storeu_ps(&r[0], _mm_add_ps(s01, s23));
    return r;
#else
    return m * v;
#endif
}

}  // namespace fizz
