// The haptics library (light impact, heavy impact, success): interface, local provider (pulses
// the client turns into something felt or seen) and recorder.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace fizz {

enum class HapticType { LightImpact, HeavyImpact, Success };

const char* HapticTypeName(HapticType type);

struct HapticOptions {
    static constexpr int kAllControllers = -1;

    // Play a plain vibration where the device has no haptic engine.
    bool plainVibrationFallback = false;
    // Also rumble game controllers; `controllerId` picks one, kAllControllers means every one.
    bool controllerRumble = false;
    int controllerId = kAllControllers;

    bool operator==(const HapticOptions&) const = default;
};

class HapticsService {
public:
    virtual ~HapticsService() = default;
    virtual void Haptic(HapticType type, const HapticOptions& options) = 0;
};

struct HapticsSettings {
    bool supported = true;  // the device has a haptic engine
};

// What one request made the hardware do.
struct HapticPulse {
    HapticType type = HapticType::LightImpact;
    HapticOptions options;
    bool onDevice = false;        // the haptic engine played it
    bool plainVibration = false;  // no haptic engine, and the caller allowed the fallback
    bool onControllers = false;
};

class LocalHaptics final : public HapticsService {
public:
    static constexpr size_t kPendingLimit = 64;  // nobody drains them in a headless run

    explicit LocalHaptics(const HapticsSettings& settings) : settings_(settings) {}

    void Haptic(HapticType type, const HapticOptions& options) override;

    // Pulses since the last call, oldest first, for the client to play.
    std::vector<HapticPulse> TakePulses();
    int TotalRequests() const { return totalRequests_; }

private:
    HapticsSettings settings_;
    // A ring of the newest pulses: a pulse goes out with every sale, so keeping them must not
    // allocate (a queue of blocks took a new block every so many pulses).
    std::array<HapticPulse, kPendingLimit> pending_{};
    size_t oldest_ = 0;
    size_t pendingCount_ = 0;
    int totalRequests_ = 0;
};

class RecordingHaptics final : public HapticsService {
public:
    struct Request {
        HapticType type;
        HapticOptions options;
        bool operator==(const Request&) const = default;
    };
    void Haptic(HapticType type, const HapticOptions& options) override {
        requests.push_back({type, options});
    }
    std::vector<Request> requests;
};

}  // namespace fizz
