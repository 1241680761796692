// Flags, state and state time of an animation controller.
#include "engine/media/Animator.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"

namespace fizz {

void Animator::Awake() {
    // Known flags get their slots up front so setting them later allocates nothing.
    flags_.reserve(parameters.size());
    // Duplicate names in parameters share one slot, and a flag set before this keeps its value.
    // New slots start false without StoreFlag because their bit in flagBits_ is still 0.
    for (const std::string& p : parameters) {
        if (std::none_of(flags_.begin(), flags_.end(), [&](const auto& f) { return f.first == p; }))
            flags_.emplace_back(p, false);
    }
    // A state already chosen through Play wins over the default.
    if (state_.empty() && !defaultState.empty()) state_ = defaultState;
}

bool Animator::Known(const std::vector<std::string>& names, std::string_view name, const char* what) const {
    if (names.empty() || std::find(names.begin(), names.end(), name) != names.end()) return true;
    runtime().console().Log(fmt::format("Animator on \"{}\": no {} \"{}\"", gameObject().name, what, name));
    return false;
}

void Animator::SetBool(std::string_view name, bool value) {
    for (size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i].first == name) {
            StoreFlag(i, value);
            return;
        }
    }
    if (!Known(parameters, name, "flag")) return;
    // Added as false, then stored through StoreFlag so that the list and flagBits_ agree.
    flags_.emplace_back(std::string(name), false);
    StoreFlag(flags_.size() - 1, value);
}

size_t Animator::FlagIndex(std::string_view name) const {
    for (size_t i = 0; i < flags_.size(); ++i) {
        if (flags_[i].first == name) return i;
    }
    return kNoFlag;
}

void AnimatorFlag::SetOnAnother(Animator& animator, std::string_view name, bool value) {
    // The id decides whether index_ still applies, since an address can be reused by a later
    // animator. The name is not compared on a match, so one AnimatorFlag must stay with one flag
    // name.
    if (animator_ != animator.InstanceId()) {
        const size_t found = animator.FlagIndex(name);
        // Not there yet: set by name (added, or refused with its console line) and looked up
        // again next time.
        if (found == Animator::kNoFlag) {
            // With no address kept, the next Set comes back here instead of using an index that
            // was found on another animator.
            at_ = nullptr;
            animator.SetBool(name, value);
            return;
        }
        animator_ = animator.InstanceId();
        index_ = found;
    }
    at_ = &animator;
    atEnded_ = LifeToken::ended.load(std::memory_order_relaxed);
    animator.SetBoolAt(index_, value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& f : flags_) {
        if (f.first == name) return f.second;
    }
    return false;
}

void Animator::Play(const std::string& state) {
    // A refused state leaves the current one and its time running.
    if (!Known(states, state, "state")) return;
    state_ = state;
    stateTime_ = 0.0f;
}

// With speed 2, a frame of 0.02 s adds 0.04 to the state time.
void Animator::Update() { stateTime_ += time().deltaTime * speed; }

}  // namespace fizz
