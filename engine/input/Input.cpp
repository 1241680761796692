// Turns the events a driver fed since the last frame into this frame's input state.
#include "engine/input/Input.h"

#include <algorithm>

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

namespace {
bool IsEnd(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
}  // namespace

void Input::ApplyTouch(const Touch& event) {
    // The newest finger of that id: an id may come back while its last touch shows its end.
    Finger* finger = nullptr;
    for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it) {
        if (it->touch.fingerId == event.fingerId) {
            finger = &*it;
            break;
        }
    }
    if (!finger || (IsEnd(finger->touch.phase) && event.phase == TouchPhase::Began)) {
        fingers_.push_back({event});
        return;
    }
    finger->touch.position = event.position;
    if (finger->touch.phase == TouchPhase::Began && event.phase != TouchPhase::Began) {
        // A finger shows Began for one whole frame; a lift fed meanwhile waits for the next.
        if (IsEnd(event.phase)) {
            finger->owesEnd = true;
            finger->owedEnd = event.phase;
        }
        return;
    }
    if (IsEnd(finger->touch.phase) && !IsEnd(event.phase)) return;  // news of a finger already lifted
    if (event.phase == TouchPhase::Began) finger->owesEnd = false;  // down, up and down again: still down
    finger->touch.phase = event.phase;
}

void Input::Sample() {
    // Fingers that ended last frame are gone; the others are still unless fed otherwise.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) { return IsEnd(f.touch.phase); }),
                   fingers_.end());
    for (Finger& f : fingers_) {
        f.touch.phase = f.owesEnd ? f.owedEnd : TouchPhase::Stationary;
        f.owesEnd = false;
    }
    for (const Touch& event : pendingTouches_) ApplyTouch(event);
    pendingTouches_.clear();
    touches_.clear();
    for (const Finger& f : fingers_) touches_.push_back(f.touch);
    mouseDown_ = pendingDown_;
    mouseUp_ = pendingUp_;
    // A press and release fed between the same two frames still shows as held for that frame.
    // `|` rather than `||`: the same value, without a branch per button and key every frame.
    for (size_t i = 0; i < 3; ++i) {
        const bool held = pendingHeld_[i], down = pendingDown_[i];
        mouseHeld_[i] = held | down;
    }
    pendingDown_ = {};
    pendingUp_ = {};
    mousePosition_ = pendingMouse_;
    keysDown_ = pendingKeysDown_;
    for (size_t i = 0; i < kKeys; ++i) {
        const bool held = pendingKeysHeld_[i], down = pendingKeysDown_[i];
        keysHeld_[i] = held | down;
    }
    pendingKeysDown_ = {};
    screenSize_ = pendingScreen_;
}

}  // namespace fizz
