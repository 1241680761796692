// The property map of one ad analytics event: four shapes, each with its entries in a fixed order.
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/ProductAnalytics.h"

namespace fizz {

// Built for one event and dropped once the map is handed to the product-analytics service. Each
// constructor keeps its arguments in the fields of the same name and adds the map's entries in
// the order the analytics dashboards expect.
struct AdEventInfo {
    // "Reward", "Provider", "AdType", "Reason": the display failures (with the ad unit id as reward).
    AdEventInfo(std::string reward, std::string provider, std::string adType, std::string Reason);
    // "Provider", "AdType", "AdUnitId", "AdImpressionId": an interstitial shown.
    AdEventInfo(std::string provider, std::string adType, std::string adUnitId, int64_t adImpressionId);
    // "Provider", "AdType", "AdUnitId", "Revenue", "AdImpressionId": a rewarded ad clicked.
    AdEventInfo(std::string provider, std::string adType, std::string adUnitId, double revenue,
                int64_t adImpressionId);
    // "RewardName", "Provider", "AdType", "AdUnitId", "Revenue", "AdImpressionId": revenue and reward.
    AdEventInfo(std::string rewardName, std::string provider, std::string adType, std::string adUnitId,
                double revenue, int64_t adImpressionId);

    const EventProperties& GetEventProp() const { return eventProp; }

    std::string reward;
    std::string provider;
    std::string adType;
    std::string Reason;
    std::string adUnitId;
    std::string rewardName;
    double revenue = 0.0;
    int64_t adImpressionId = 0;
    EventProperties eventProp;
};

}  // namespace fizz
