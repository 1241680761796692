// Tweens and delayed calls (being written): advanced once per frame after the routines.
#pragma once

namespace fizz {

class Runtime;

class Tweens {
public:
    explicit Tweens(Runtime& runtime) : runtime_(runtime) {}
    void Advance(float scaledDelta, float realDelta) { (void)scaledDelta, (void)realDelta; }
    void KillAll() {}

private:
    [[maybe_unused]] Runtime& runtime_;
};

}  // namespace fizz
