// Tweens and delayed calls (being written).
#include "engine/tween/Tweens.h"

namespace fizz {

struct Tweens::Item {};

Tweens::Tweens(Runtime& runtime) : runtime_(runtime) {}
Tweens::~Tweens() = default;
void Tweens::KillAll() { items_.clear(); }
void Tweens::Advance(float, float) {}
size_t Tweens::ActiveCount() const { return items_.size(); }

}  // namespace fizz
