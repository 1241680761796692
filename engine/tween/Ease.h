// Ease curves of tweens: progress 0..1 in, eased progress out.
#pragma once

namespace fizz {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutExpo, InElastic, OutElastic, InOutElastic, Flash, InFlash, OutFlash };

// t is the elapsed fraction (0..1). Flash eases blink back and forth (overshoot/period as their
// usual defaults); the elastic eases overshoot; every curve gives 0 at 0 and 1 at 1 except the
// flashes, which end where their blinking ends.
float EvaluateEase(Ease ease, float t);

}  // namespace fizz
