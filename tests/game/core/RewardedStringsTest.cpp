// The income multiplier and the doubled-speed flag belong to one run: another runtime in the
// same process never sees them, and a scene load keeps them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "game/core/RewardedStrings.h"

namespace fizz {
namespace {

TEST(RewardedStrings, EachRunKeepsItsOwnValuesAcrossSceneLoads) {
    Runtime first, second;
    EXPECT_EQ(RewardedStrings::Of(first).PriceMultiplier, 1.0f);
    EXPECT_FALSE(RewardedStrings::Of(first).isRewardedDoubledState);

    RewardedStrings::Of(first).PriceMultiplier = 2.0f;
    RewardedStrings::Of(first).isRewardedDoubledState = true;
    EXPECT_EQ(RewardedStrings::Of(second).PriceMultiplier, 1.0f);
    EXPECT_FALSE(RewardedStrings::Of(second).isRewardedDoubledState);

    const nlohmann::json empty = {{"objects", nlohmann::json::array()}};
    ASSERT_TRUE(first.LoadSceneFromJson(empty, "restaurant1", nullptr, 1));
    ASSERT_TRUE(first.LoadSceneFromJson(empty, "restaurant2", nullptr, 2));
    EXPECT_EQ(RewardedStrings::Of(first).PriceMultiplier, 2.0f);
    EXPECT_TRUE(RewardedStrings::Of(first).isRewardedDoubledState);
}

}  // namespace
}  // namespace fizz
