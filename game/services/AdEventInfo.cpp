// The four shapes of an ad analytics event's property map.
#include "game/services/AdEventInfo.h"

#include <utility>

namespace fizz {

// Fills an ordered property map while building the event, with the constructor's argument types
// choosing the shape. The arguments are first moved into the members, and the map is then filled
// from those members, because the moved-from parameters no longer hold dependable text. Members
// that a shape does not take stay empty or zero and get no entry in the map.
AdEventInfo::AdEventInfo(std::string reward_, std::string provider_, std::string adType_, std::string reason_)
    : reward(std::move(reward_)), provider(std::move(provider_)), adType(std::move(adType_)),
      Reason(std::move(reason_)) {
    eventProp.Set("Reward", reward);
    eventProp.Set("Provider", provider);
    eventProp.Set("AdType", adType);
    eventProp.Set("Reason", Reason);
}

// Differs from the first shape only in the type of the fourth argument, so an integer impression
// id selects this one and a string selects the other.
AdEventInfo::AdEventInfo(std::string provider_, std::string adType_, std::string adUnitId_, int64_t impression)
    : provider(std::move(provider_)), adType(std::move(adType_)), adUnitId(std::move(adUnitId_)),
      adImpressionId(impression) {
    eventProp.Set("Provider", provider);
    eventProp.Set("AdType", adType);
    eventProp.Set("AdUnitId", adUnitId);
    eventProp.Set("AdImpressionId", adImpressionId);
}

AdEventInfo::AdEventInfo(std::string provider_, std::string adType_, std::string adUnitId_, double revenue_,
                         int64_t impression)
    : provider(std::move(provider_)), adType(std::move(adType_)), adUnitId(std::move(adUnitId_)),
      revenue(revenue_), adImpressionId(impression) {
    eventProp.Set("Provider", provider);
    eventProp.Set("AdType", adType);
    eventProp.Set("AdUnitId", adUnitId);
    eventProp.Set("Revenue", revenue);
    eventProp.Set("AdImpressionId", adImpressionId);
}

// The reward name comes first in the arguments and in the map, but its initialiser follows
// adUnitId because members are initialised in declaration order.
AdEventInfo::AdEventInfo(std::string rewardName_, std::string provider_, std::string adType_,
                         std::string adUnitId_, double revenue_, int64_t impression)
    : provider(std::move(provider_)), adType(std::move(adType_)), adUnitId(std::move(adUnitId_)),
      rewardName(std::move(rewardName_)), revenue(revenue_), adImpressionId(impression) {
    eventProp.Set("RewardName", rewardName);
    eventProp.Set("Provider", provider);
    eventProp.Set("AdType", adType);
    eventProp.Set("AdUnitId", adUnitId);
    eventProp.Set("Revenue", revenue);
    eventProp.Set("AdImpressionId", adImpressionId);
}

}  // namespace fizz
