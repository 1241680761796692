// The ease curves against their textbook equations, written here in Penner's (t, b, c, d) form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Ease.h"

namespace fizz {
namespace {

// Compares EvaluateEase with separately written reference equations at chosen times, then checks
// the ends of the range. The helpers work in double and return the expected value for one time,
// with start 0, change 1 and duration 1 already filled in. The first test allows a small error,
// while the second demands exact 0 and 1 for the whole run of eases from Linear to OutFlash.
constexpr double kPi = 3.14159265358979323846;

// Penner's elastic with amplitude a = c = 1: s = p / (2 pi) * asin(c / a).
double PennerInElastic(double t, double p) {
    // asin(1) is pi / 2, so s is a quarter of the period: 0.075 for p = 0.3.
    double s = p / (2 * kPi) * std::asin(1.0);
    t -= 1;
    return -(std::pow(2, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}
double PennerOutElastic(double t, double p) {
    double s = p / (2 * kPi) * std::asin(1.0);
    // At t = s the sine is 0 and the result is exactly 1, which gives the OutElastic case at 0.075
    // its expected value.
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}
double PennerInOutElastic(double t) {
    double p = 0.3 * 1.5;
    double s = p / (2 * kPi) * std::asin(1.0);
    // Maps 0..1 to -1..1, so the sign tells the half: 0.2 becomes -0.6 and takes the in branch,
    // 0.6 becomes 0.2 and takes the out branch.
    t = t / 0.5 - 1;
    if (t < 0) return -0.5 * (std::pow(2, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5 + 1;
}

// A flash with 1.70158 blinks: up to the end in the first 1/1.70158 of the time, then back.
constexpr double kFlashes = 1.70158;
// At 0.25 this rises to 0.425395; at 0.8 it is past the peak and falls to 2 - 1.361264 = 0.638736.
double Triangle(double t) { return t * kFlashes <= 1 ? t * kFlashes : 2 - t * kFlashes; }

struct EaseCase {
    Ease ease;
    double t;
    double expected;
};

TEST(Ease, CurvesMatchTheirEquations) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.25, 0.25},
        {Ease::InQuad, 0.5, 0.25},
        {Ease::InQuad, 0.9, 0.81},
        {Ease::OutQuad, 0.5, 0.75},
        {Ease::OutQuad, 0.25, 0.4375},
        {Ease::InOutQuad, 0.25, 0.125},
        {Ease::InOutQuad, 0.5, 0.5},
        {Ease::InOutQuad, 0.75, 0.875},
        {Ease::OutExpo, 0.5, 1 - std::pow(2, -5)},
        {Ease::OutExpo, 0.1, 0.5},
        {Ease::InElastic, 0.3, PennerInElastic(0.3, 0.3)},
        {Ease::InElastic, 0.8, PennerInElastic(0.8, 0.3)},
        {Ease::InElastic, 0.95, PennerInElastic(0.95, 0.3)},
        {Ease::OutElastic, 0.075, 1.0},
        {Ease::OutElastic, 0.2, PennerOutElastic(0.2, 0.3)},
        {Ease::OutElastic, 0.5, PennerOutElastic(0.5, 0.3)},
        {Ease::InOutElastic, 0.2, PennerInOutElastic(0.2)},
        {Ease::InOutElastic, 0.5, 0.5},
        {Ease::InOutElastic, 0.6, PennerInOutElastic(0.6)},
        {Ease::Flash, 0.25, Triangle(0.25)},
        {Ease::Flash, 1 / kFlashes, 1.0},
        {Ease::Flash, 0.8, Triangle(0.8)},
        {Ease::InFlash, 0.25, Triangle(0.25) * Triangle(0.25)},
        {Ease::InFlash, 0.9, Triangle(0.9) * Triangle(0.9)},
        {Ease::OutFlash, 0.25, 1 - (1 - Triangle(0.25)) * (1 - Triangle(0.25))},
        {Ease::OutFlash, 0.9, 1 - (1 - Triangle(0.9)) * (1 - Triangle(0.9))},
    };
    for (const auto& c : cases) {
        // The curve is evaluated from a float time, so it is held to 2e-5 and not to double
        // precision.
        EXPECT_NEAR(EvaluateEase(c.ease, static_cast<float>(c.t)), c.expected, 2e-5)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // Walks the enum by number, so a new ease is covered only if it lies between Linear and
    // OutFlash.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutFlash); ++e) {
        Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << e;
        // Holds for Flash too, although Triangle(1) is only 0.29842: the end value is exact and
        // not what the blink equation gives there.
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << e;
        // Out of range and not-a-number inputs are clamped, never passed through.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << e;
        EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.0f) << e;
        EXPECT_EQ(EvaluateEase(ease, std::nanf("")), 0.0f) << e;
    }
}

}  // namespace
}  // namespace fizz
