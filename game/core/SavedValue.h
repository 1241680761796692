// Checking a saved number where the game reads it: a save may be damaged or edited, so a value
// outside its sane range gets one console line and the nearest sane value, and not-a-number gets
// the value used when nothing is saved. The save itself is left alone until the game next writes.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Runtime.h"

namespace fizz {

// The largest amount of money (balance, price, revenue) the game handles. Far beyond any play, and
// small enough that adding or subtracting two such amounts never leaves the 64-bit range.
inline constexpr int64_t kMoneyLimit = 1'000'000'000'000'000'000;  // 1e18
inline constexpr float kMoneyLimitFloat = 1e18f;

// The fastest saved walking speed taken as it is (units a second): each upgrade adds a few, and a
// faster agent would cross the restaurant in one frame.
inline constexpr float kFastestSavedSpeed = 200.0f;

// Adds within ±kMoneyLimit: the wallet's sums saturate instead of overflowing.
inline int64_t SaturatingMoneySum(int64_t a, int64_t b) {
    const auto clamp = [](int64_t v) { return v > kMoneyLimit ? kMoneyLimit : v < -kMoneyLimit ? -kMoneyLimit : v; };
    return clamp(clamp(a) + clamp(b));
}

namespace saved_value_detail {
inline void Report(const std::string& what, const std::string& key, const std::string& value, const std::string& used) {
    if (Runtime* rt = Runtime::Current())
        rt->console().Log(fmt::format("{}: the saved value {} = {} is out of range; using {}", what, key, value, used));
}
}  // namespace saved_value_detail

// `value` read from `key`, kept within [min, max]; not-a-number reads as `fallback`.
inline float SaneSavedFloat(const char* what, const std::string& key, float value, float min, float max,
                            float fallback) {
    float sane = value;
    if (std::isnan(value)) sane = fallback;
    else if (value < min) sane = min;
    else if (value > max) sane = max;
    if (sane != value || std::isnan(value))
        saved_value_detail::Report(what, key, fmt::format("{}", value), fmt::format("{}", sane));
    return sane;
}

inline int32_t SaneSavedInt(const char* what, const std::string& key, int32_t value, int32_t min, int32_t max) {
    const int32_t sane = value < min ? min : value > max ? max : value;
    if (sane != value) saved_value_detail::Report(what, key, std::to_string(value), std::to_string(sane));
    return sane;
}

// A saved walking speed: not a number, infinite or negative is no speed at all and reads as the
// base speed; a finite one is kept at most kFastestSavedSpeed.
inline float SaneSavedSpeed(const char* who, const std::string& key, float value, float baseSpeed) {
    if (!std::isfinite(value) || value < 0.0f) {
        if (Runtime* rt = Runtime::Current())
            rt->console().Log(fmt::format("Saved {} speed {} = {} is not a speed; using {}", who, key, value, baseSpeed));
        return baseSpeed;
    }
    return SaneSavedFloat(who, key, value, 0.0f, kFastestSavedSpeed, baseSpeed);
}

}  // namespace fizz
