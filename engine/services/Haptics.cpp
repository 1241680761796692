// The local haptics provider's pulses, kept until the client takes them, and the recorder's calls.
#include "engine/services/Haptics.h"

namespace fizz {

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
    pending_.push_back(pulse);
    if (pending_.size() > kPendingLimit) pending_.pop_front();
}

std::vector<HapticPulse> LocalHaptics::TakePulses() {
    std::vector<HapticPulse> out(pending_.begin(), pending_.end());
    pending_.clear();
    return out;
}

}  // namespace fizz
