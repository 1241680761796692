// The ease curves: Robert Penner's quad, expo and elastic equations, and the flash family.
#include "engine/tween/Ease.h"

#include <cmath>

namespace fizz {

namespace {

constexpr float kPi = 3.14159265358979f;

// The flash curves blink between start and end: the elapsed time is cut into steps of 1/count,
// odd steps run from start to end and even steps back again, each along a base curve (linear,
// quadratic in or quadratic out). The count is the shared overshoot default (1.70158) and the
// period (which would weaken later steps) is 0, so a flash rises to the end at t = 1/1.70158 and
// falls back towards the start for the rest (to 0.30 of the way for the linear flash). The point
// t = 1 itself is the end: a panel scaled 0 -> 1 with a flash ease must not stay at a third of
// its size when the tween is over.
constexpr float kFlashCount = 1.70158f;

// Position inside the current flash step: 0 at the start value, 1 at the end value.
float FlashPhase(float t) {
    float x = t * kFlashCount;
    float step = std::ceil(x);
    if (step < 1.0f) return 0.0f;
    bool forward = std::fmod(step, 2.0f) > 0.5f;
    return forward ? x - (step - 1.0f) : step - x;
}

float OutQuad(float t) { return t * (2.0f - t); }

}  // namespace

float EvaluateEase(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also not-a-number
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return OutQuad(t);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2.0f * t * t;
            return 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InElastic: {
            // Period 0.3, amplitude 1.
            float u = t - 1.0f;
            return -std::exp2(10.0f * u) * std::sin((u - 0.075f) * (2.0f * kPi / 0.3f));
        }
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((t - 0.075f) * (2.0f * kPi / 0.3f)) + 1.0f;
        case Ease::InOutElastic: {
            // Period 0.45 over the doubled time, amplitude 1.
            float u = 2.0f * t - 1.0f;
            float wave = std::sin((u - 0.1125f) * (2.0f * kPi / 0.45f));
            if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * wave;
            return 0.5f * std::exp2(-10.0f * u) * wave + 1.0f;
        }
        case Ease::Flash:
            return FlashPhase(t);
        case Ease::InFlash: {
            float p = FlashPhase(t);
            return p * p;
        }
        case Ease::OutFlash:
            return OutQuad(FlashPhase(t));
    }
    return t;
}

}  // namespace fizz
