// What the player did this frame: touches, mouse, keys and the screen size. A driver (the client,
// a bot, a test script) feeds events between frames; the runtime samples them at the frame's start.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace fizz {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};  // pixels, origin bottom left
};

enum class Key {
    None, Space, Escape, Return, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};

class Input {
public:
    // --- read by the game ---
    // Every finger on the screen, in the order they landed: a finger stays touch 0 while it is
    // held, whatever other fingers do. Throws std::out_of_range past touchCount().
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    bool GetMouseButtonDown(int button) const { return Valid(button) && mouseDown_[button]; }
    bool GetMouseButton(int button) const { return Valid(button) && mouseHeld_[button]; }
    bool GetMouseButtonUp(int button) const { return Valid(button) && mouseUp_[button]; }
    glm::vec2 mousePosition() const { return mousePosition_; }
    bool GetKeyDown(Key key) const { return ValidKey(key) && keysDown_[static_cast<size_t>(key)]; }
    bool GetKey(Key key) const { return ValidKey(key) && keysHeld_[static_cast<size_t>(key)]; }
    glm::ivec2 screenSize() const { return screenSize_; }

    // --- fed by a driver between frames ---
    void SetScreenSize(glm::ivec2 pixels) { pendingScreen_ = pixels; }
    // The screen the app opens with, seen at once: a scene created before the first frame (the
    // camera fits itself as it wakes) must see the real screen, not the upright default.
    void SetStartScreenSize(glm::ivec2 pixels) { pendingScreen_ = screenSize_ = pixels; }
    // A driver feeds what changed: Began when a finger lands, Moved, then Ended or Canceled. A
    // finger fed nothing for a frame is Stationary in it; one that ended is gone the frame after.
    // A finger that lands and lifts between two frames is Began in the first and Ended in the next,
    // so the tap is seen.
    void FeedTouch(const Touch& touch) { pendingTouches_.push_back(touch); }
    void FeedMouseMove(glm::vec2 position) { pendingMouse_ = position; }
    void FeedMouseButton(int button, bool down, glm::vec2 position);
    void FeedKey(Key key, bool down);

    // The runtime calls this at the start of each frame: fed events become this frame's state.
    void Sample();

private:
    static bool Valid(int button) { return button >= 0 && button < 3; }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    static bool ValidKey(Key key) { return static_cast<size_t>(key) < kKeys; }
    void ApplyTouch(const Touch& event);

    struct Finger {
        Touch touch;
        bool owesEnd = false;  // it began and ended between the same two frames: it ends next frame
        TouchPhase owedEnd = TouchPhase::Ended;
    };
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;  // this frame's view of fingers_
    std::array<bool, 3> mouseDown_{}, mouseHeld_{}, mouseUp_{};
    glm::vec2 mousePosition_{0.0f};
    std::array<bool, kKeys> keysDown_{}, keysHeld_{};
    glm::ivec2 screenSize_{540, 960};

    std::vector<Touch> pendingTouches_;
    std::array<bool, 3> pendingDown_{}, pendingUp_{}, pendingHeld_{};
    glm::vec2 pendingMouse_{0.0f};
    std::array<bool, kKeys> pendingKeysDown_{}, pendingKeysHeld_{};
    glm::ivec2 pendingScreen_{540, 960};
};

}  // namespace fizz
