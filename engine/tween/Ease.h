// Ease curves of tweens: progress 0..1 in, eased progress out.
#pragma once

namespace fizz {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutExpo,
    InElastic,
    OutElastic,
    InOutElastic,
    Flash,
    InFlash,
    OutFlash
};

// t is the elapsed fraction (0..1, clamped). Every curve gives exactly 0 at 0 and 1 at 1, so a
// tween always lands on its end value; the elastic curves overshoot on the way. The flash curves
// blink: see Ease.cpp for where they go in between.
float EvaluateEase(Ease ease, float t);

}  // namespace fizz
