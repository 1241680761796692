// The local haptics provider's pulses, kept until the client takes them, and the recorder's calls.
#include "engine/services/Haptics.h"

namespace fizz {

// Holds each haptic request as a pulse in a fixed ring until the client collects the pulses,
// oldest first, with TakePulses, which also empties the ring. The request total is never reset, so
// it still counts pulses that were overwritten or taken.
const char* HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
            return "light impact";
        case HapticType::HeavyImpact:
            return "heavy impact";
        case HapticType::Success:
            return "success";
    }
    return "light impact";
}

void LocalHaptics::Haptic(HapticType type, const HapticOptions& options) {
    ++totalRequests_;
    HapticPulse pulse;
    pulse.type = type;
    pulse.options = options;
    pulse.onDevice = settings_.supported;
    pulse.plainVibration = !settings_.supported && options.plainVibrationFallback;
    pulse.onControllers = options.controllerRumble;
    // When full, this slot is the oldest one: with oldest_ 5 and 64 waiting, (5 + 64) % 64 = 5.
    pending_[(oldest_ + pendingCount_) % kPendingLimit] = pulse;
    if (pendingCount_ < kPendingLimit) ++pendingCount_;
    else oldest_ = (oldest_ + 1) % kPendingLimit;  // the oldest was just written over
}

std::vector<HapticPulse> LocalHaptics::TakePulses() {
    std::vector<HapticPulse> out;
    out.reserve(pendingCount_);
    for (size_t i = 0; i < pendingCount_; ++i) out.push_back(pending_[(oldest_ + i) % kPendingLimit]);
    oldest_ = 0;
    pendingCount_ = 0;
    return out;
}

}  // namespace fizz
