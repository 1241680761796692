// An animation controller: named true/false flags the game sets, the state it plays, and its
// speed. The client picks the pose from the flags and the state; the game only sets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"

namespace fizz {

class Animator : public Behaviour {
    // First, on the line after the behaviour's own: what the frame and a flag's setting read.
    std::vector<std::pair<std::string, bool>> flags_;
    float stateTime_ = 0.0f;
    // The values of the first 64 flags again, bit i for flags_[i]: a walker sets its flag every
    // frame, mostly to what it already holds, and finding that out here reads no line of the
    // flag list. Written wherever a flag's value is.
    uint64_t flagBits_ = 0;
    static constexpr size_t kFlagBits = 64;
    void StoreFlag(size_t index, bool value) {
        flags_[index].second = value;
        if (index < kFlagBits) {
            const uint64_t bit = uint64_t{1} << index;
            flagBits_ = value ? flagBits_ | bit : flagBits_ & ~bit;
        }
    }

public:
    float speed = 1.0f;  // multiplies the state's time; 0 holds the pose
    std::string controller;    // the name of the animation set in content/, for the client
    std::string defaultState;  // the state it plays when first enabled
    // The flags and states the controller knows. When a list is given, a name not on it is refused
    // with a console line (a misspelt flag would otherwise fail silently); an empty list takes any.
    std::vector<std::string> parameters;
    std::vector<std::string> states;

    // Names are read in place: a worker setting "isRunning" every frame builds no string for it.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // false for a flag never set
    // Where a flag is kept in flags(): known up front or set before; kNoFlag otherwise. A place
    // never moves, since flags are only ever added.
    static constexpr size_t kNoFlag = SIZE_MAX;
    size_t FlagIndex(std::string_view name) const;
    void SetBoolAt(size_t index, bool value) {
        if (index < kFlagBits && ((flagBits_ >> index) & 1) == static_cast<uint64_t>(value)) return;
        StoreFlag(index, value);
    }
    // Plays the state from its start.
    void Play(const std::string& state);
    const std::string& currentState() const { return state_; }
    bool IsInState(const std::string& state) const { return state_ == state; }
    // Scaled seconds into the current state, times the speed.
    float stateTime() const { return stateTime_; }

    const std::vector<std::pair<std::string, bool>>& flags() const { return flags_; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool Known(const std::vector<std::string>& names, std::string_view name, const char* what) const;

    std::string state_;
};

// A flag a caller sets every frame (a walker's "isRunning"): found by name once on each animator
// it is set on, and set in its place from then on, without comparing names.
class AnimatorFlag {
public:
    // Inline for the every-frame case: the same animator, and no life ended since it was last
    // given (then it is surely the same one).
    void Set(Animator& animator, std::string_view name, bool value) {
        if (&animator == at_ && LifeToken::ended.load(std::memory_order_relaxed) == atEnded_)
            animator.SetBoolAt(index_, value);
        else
            SetOnAnother(animator, name, value);
    }

private:
    void SetOnAnother(Animator& animator, std::string_view name, bool value);

    // The animator last given, and the count of ended lives then: while no life has ended since,
    // an animator at that address is the same one, and its id need not be read (it sits on a line
    // of the animator that the setting itself does not need).
    const Animator* at_ = nullptr;
    uint64_t atEnded_ = 0;
    uint64_t animator_ = 0;  // the instance id of the animator `index_` was found on (ids start at 1)
    size_t index_ = 0;
};

}  // namespace fizz
