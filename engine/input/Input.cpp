#include "engine/input/Input.h"

namespace fizz {

void Input::FeedMouseButton(int button, bool down, glm::vec2 position) {
    if (!Valid(button)) return;
    pendingMouse_ = position;
    if (down) {
        pendingDown_[button] = true;
        pendingHeld_[button] = true;
    } else {
        pendingUp_[button] = true;
        pendingHeld_[button] = false;
    }
}

void Input::FeedKey(Key key, bool down) {
    auto k = static_cast<size_t>(key);
    if (k >= kKeys) return;
    if (down) pendingKeysDown_[k] = true;
    pendingKeysHeld_[k] = down;
}

void Input::Sample() {
    touches_.swap(pendingTouches_);
    pendingTouches_.clear();
    mouseDown_ = pendingDown_;
    mouseUp_ = pendingUp_;
    // A press and release fed between the same two frames still shows as held for that frame.
    for (size_t i = 0; i < 3; ++i) mouseHeld_[i] = pendingHeld_[i] || pendingDown_[i];
    pendingDown_ = {};
    pendingUp_ = {};
    mousePosition_ = pendingMouse_;
    keysDown_ = pendingKeysDown_;
    for (size_t i = 0; i < kKeys; ++i) keysHeld_[i] = pendingKeysHeld_[i] || pendingKeysDown_[i];
    pendingKeysDown_ = {};
    screenSize_ = pendingScreen_;
}

}  // namespace fizz
