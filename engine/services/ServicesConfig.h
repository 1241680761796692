// The outside services' configuration: keys, ad unit ids, the platform and how each local
// provider behaves, read from the "services" section of the game's configuration and from
// environment variables, with a default for every missing field.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/services/AdMediation.h"
#include "engine/services/GameAnalytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/NetworkReachability.h"
#include "engine/services/RatingPopup.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/SocialPlatform.h"

namespace fizz {

class Console;

enum class RuntimePlatform { Android, IPhone, Desktop, DevelopmentEnvironment };

// "android", "iphone", "desktop", "development": the names used in configuration.
const char* PlatformName(RuntimePlatform platform);

struct ServicesConfig {
    uint32_t seed = 1;  // the local providers' chances, so a run can be repeated
    RuntimePlatform platform = RuntimePlatform::Android;
    AdIdentifiers adIds;
    LocalAdSettings ads;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string productAnalyticsLog = "product_analytics.jsonl";  // relative: under the data folder
    GameAnalyticsSettings gameAnalytics;
    RemoteConfigSettings remoteConfig;  // its values file, if relative: under the content folder
    SocialPlatformSettings social;
    RatingPopupSettings rating;
    HapticsSettings haptics;
    std::string notificationSchedule = "notifications.json";  // relative: under the data folder
};

// Returns the variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> SystemEnvironment(const char* name);

// Reads `section` (the "services" object; null means all defaults), then FIZZ_SERVICES (a JSON
// object merged over the section, field by field), then FIZZ_AD_SDK_KEY,
// FIZZ_AD_INTERSTITIAL_UNIT_ID, FIZZ_AD_REWARDED_UNIT_ID and FIZZ_AD_BANNER_UNIT_ID. A field of
// the wrong type or out of range keeps its default and gets a console line naming its JSON
// pointer; so does an unknown field. The SDK key never reaches the console.
ServicesConfig ParseServicesConfig(const nlohmann::json& section, Console& console,
                                   const EnvironmentLookup& environment = SystemEnvironment);

}  // namespace fizz
