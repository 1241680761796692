// The local haptics provider: what each request makes the device and the controllers do, with
// the options kept as asked.
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"

namespace fizz {
namespace {

// What the game's sound effects ask for: no plain vibration, rumble on every controller.
const HapticOptions kGameOptions{false, true, HapticOptions::kAllControllers};

// Each row gives the hardware, the options and the three expected outputs. Plain vibration happens
// only where the options allow it and there is no haptic engine; with an engine the same options
// play on the device instead. Controllers follow their own option whatever the device supports.
TEST(LocalHaptics, PlaysOnTheDeviceOnlyWhenItHasAHapticEngineAndKeepsTheOptions) {
    struct Case {
        const char* name;
        bool supported;
        HapticOptions options;
        bool onDevice, plainVibration, onControllers;
    };
    const std::vector<Case> cases = {
        {"game options, haptic engine", true, kGameOptions, true, false, true},
        {"game options, no haptic engine", false, kGameOptions, false, false, true},
        {"fallback allowed, no haptic engine", false, {true, false, 0}, false, true, false},
        {"fallback allowed, haptic engine", true, {true, false, 0}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHaptics haptics({c.supported});
        haptics.Haptic(HapticType::HeavyImpact, c.options);
        const auto pulses = haptics.TakePulses();
        ASSERT_EQ(pulses.size(), 1u);
        EXPECT_EQ(pulses[0].type, HapticType::HeavyImpact);
        EXPECT_EQ(pulses[0].options, c.options);
        EXPECT_EQ(pulses[0].onDevice, c.onDevice);
        EXPECT_EQ(pulses[0].plainVibration, c.plainVibration);
        EXPECT_EQ(pulses[0].onControllers, c.onControllers);
        // Taking the pulses hands them over and clears them, so a second take finds nothing.
        EXPECT_TRUE(haptics.TakePulses().empty());
    }
}

TEST(LocalHaptics, PulsesNobodyTakesAreCappedButStillCounted) {
    LocalHaptics haptics({true});
    // Ten more than the limit, so requests 0 to 9 are pushed out and number 10 becomes the oldest
    // kept. It and the last request get types of their own, which lets the checks recognise both
    // ends.
    const int requests = static_cast<int>(LocalHaptics::kPendingLimit) + 10;
    for (int i = 0; i < requests; ++i) {
        const HapticType type = i == requests - 1 ? HapticType::Success
                                : i == 10         ? HapticType::HeavyImpact  // the oldest kept
                                                  : HapticType::LightImpact;
        haptics.Haptic(type, kGameOptions);
    }
    const auto pulses = haptics.TakePulses();
    EXPECT_EQ(pulses.size(), LocalHaptics::kPendingLimit);
    EXPECT_EQ(pulses.front().type, HapticType::HeavyImpact) << "the newest are kept, oldest first";
    EXPECT_EQ(pulses.back().type, HapticType::Success) << "the newest are kept";
    // The total includes the ten dropped pulses, so it is the limit plus 10 while only the limit
    // could be taken.
    EXPECT_EQ(haptics.TotalRequests(), requests);
    haptics.Haptic(HapticType::Success, kGameOptions);
    EXPECT_EQ(haptics.TakePulses().size(), 1u) << "taking them empties the ring";
}

}  // namespace
}  // namespace fizz
