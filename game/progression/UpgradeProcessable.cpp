// The track's load, save and level-up. Every price, revenue and time step stays in 32-bit float
// and the ceiling is taken of the float product: 100 x 1.2 is 120.0000076 and so costs 121.
#include "game/progression/UpgradeProcessable.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Runtime.h"
#include "game/core/SavedValue.h"
#include "game/core/SceneKeys.h"

namespace fizz {

UpgradeProcessable::UpgradeProcessable(std::string playerPref,
                                       const std::vector<UpgradeSpesification>& upgradeSpesifications,
                                       const UpgradeData& upgradeData)
    : ContentName(upgradeData.ContentName),
      totalStarCount(upgradeData.TotalStarCount),
      PlayerPrefName(std::move(playerPref)),
      data(&upgradeData),
      spesifications(upgradeSpesifications),
      baseRevenueAmount(upgradeData.baseRevenueAmount),
      basePrice(upgradeData.basePirce),
      baseWorkTime(upgradeData.baseWorkTime),
      baseCustomerWorkTime(upgradeData.baseCustomerWorkTime) {
    const std::string scene = std::to_string(CurrentSceneNumber());
    levelKey_ = PlayerPrefName + levelTag + scene;
    moneyKey_ = PlayerPrefName + moneyUpgrade + scene;
    workKey_ = PlayerPrefName + workSpeed + scene;
    starKey_ = PlayerPrefName + starCountTag + scene;
    priceKey_ = PlayerPrefName + upgrPriceTag + scene;
    customerKey_ = PlayerPrefName + customerTimeTag + scene;
    Load();
}

void UpgradeProcessable::Load() {
    if (Runtime* rt = Runtime::Current()) {
        PrefsStore& prefs = rt->prefs();
        // A damaged or edited save must not overflow the next purchase, pay the player for buying,
        // or leave a station waiting for a not-a-number time: every value is kept within its range.
        const char* what = "Upgrade track";
        const float basePriceF = static_cast<float>(basePrice);
        const float baseRevenueF = static_cast<float>(baseRevenueAmount);
        Level = SaneSavedInt(what, levelKey_, prefs.GetInt(levelKey_, 1), 1, std::max(1, data->MaxLevel));
        revenueAmount = SaneSavedFloat(what, moneyKey_, prefs.GetFloat(moneyKey_, baseRevenueF), 0.0f,
                                       kMoneyLimitFloat, baseRevenueF);
        workTime = SaneSavedFloat(what, workKey_, prefs.GetFloat(workKey_, baseWorkTime), 0.0f,
                                  std::max(kLongestProcessSeconds, baseWorkTime), baseWorkTime);
        starCount = SaneSavedInt(what, starKey_, prefs.GetInt(starKey_, 0), 0,
                                 static_cast<int32_t>(std::min<size_t>(data->StarPositions.size(), INT32_MAX)));
        upgradePrice = SaneSavedFloat(what, priceKey_, prefs.GetFloat(priceKey_, basePriceF), 0.0f,
                                      kMoneyLimitFloat, basePriceF);
        customerTime = SaneSavedFloat(what, customerKey_, prefs.GetFloat(customerKey_, baseCustomerWorkTime), 0.0f,
                                      std::max(kLongestProcessSeconds, baseCustomerWorkTime), baseCustomerWorkTime);
    } else {
        Level = 1;
        revenueAmount = static_cast<float>(baseRevenueAmount);
        workTime = baseWorkTime;
        starCount = 0;
        upgradePrice = static_cast<float>(basePrice);
        customerTime = baseCustomerWorkTime;
    }
    Save();
}

void UpgradeProcessable::Save() {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    PrefsStore& prefs = rt->prefs();
    prefs.SetFloat(moneyKey_, revenueAmount);
    prefs.SetFloat(workKey_, workTime);
    prefs.SetInt(levelKey_, Level);
    prefs.SetFloat(priceKey_, upgradePrice);
    prefs.SetInt(starKey_, starCount);
    prefs.SetFloat(customerKey_, customerTime);
}

float UpgradeProcessable::Factor(const std::vector<float>& factors, const char* what) const {
    if (starCount >= 0 && static_cast<size_t>(starCount) < factors.size())
        return factors[static_cast<size_t>(starCount)];
    // Designer data too short for this star count (or a damaged saved star count): keep going
    // with the nearest entry instead of reading past the array.
    if (!shortFactorsReported_) {
        shortFactorsReported_ = true;
        if (Runtime* rt = Runtime::Current())
            rt->console().Log(
                fmt::format("Upgrade track {}: {} has no entry for star count {} ({} entries); using the "
                            "nearest one",
                            PlayerPrefName, what, starCount.get(), factors.size()));
    }
    if (factors.empty()) return 1.0f;
    return starCount < 0 ? factors.front() : factors.back();
}

void UpgradeProcessable::Upgrade() {
    if (Level < INT32_MAX) Level = Level + 1;
    OnLevelChanged.Raise();

    upgradePrice = GetCeilingValue(upgradePrice *
                                   Factor(data->priceMultiplierByStarCount, "priceMultiplierByStarCount"));
    revenueAmount = GetCeilingValue(
        revenueAmount * Factor(data->revenueMultiplierByStarCount, "revenueMultiplierByStarCount"));

    for (const UpgradeSpesification& row : spesifications) {
        if (row.LevelToGet != Level) continue;
        if (row.RevenueAmountMultiplier != 0.0f)
            revenueAmount = GetCeilingValueFloat(row.RevenueAmountMultiplier * revenueAmount);
        if (row.PriceAmountMultiplier != 0.0f)
            upgradePrice = GetCeilingValueFloat(row.PriceAmountMultiplier * upgradePrice);
        if (row.WorkSpeedMultiplier != 0.0f) workTime = row.WorkSpeedMultiplier * workTime;
    }

    for (int32_t position : data->StarPositions) {
        if (position != Level) continue;
        if (starCount < INT32_MAX) starCount = starCount + 1;
        OnStarChanged.Raise();
    }

    KeepMoneyInRange();
    Save();
}

void UpgradeProcessable::KeepMoneyInRange() {
    // Products of factors saturate at the money limit, where a price still converts to the wallet's
    // integer and a revenue times the income multiplier still pays a whole amount.
    if (upgradePrice > kMoneyLimitFloat) upgradePrice = kMoneyLimitFloat;
    if (revenueAmount > kMoneyLimitFloat) revenueAmount = kMoneyLimitFloat;
}

void UpgradeProcessable::ProfitUpgrade(float multiplier) {
    // Only the whole part counts: 1.5 leaves the revenue as it is, 2.9 doubles it.
    revenueAmount = std::trunc(multiplier) * revenueAmount;
    KeepMoneyInRange();
    Save();
}

void UpgradeProcessable::SpeedUpgrade(float /*multiplier*/) {
    // Always halves, whatever the offer's figure.
    workTime = workTime * 0.5f;
    Save();
}

bool UpgradeProcessable::isMaxed() const { return Level == data->MaxLevel; }

float UpgradeProcessable::SliderFillAmount() const {
    const std::vector<int32_t>& positions = data->StarPositions;
    const int32_t level = Level;
    const int32_t maxLevel = data->MaxLevel;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int32_t s = positions[i];
        if (level == 1) return 0.0f;
        if (s == level && level != maxLevel) return 0.0f;
        if (level == maxLevel) return 1.0f;
        if (s > level) {
            if (i == 0) return (1.0f / static_cast<float>(s)) * static_cast<float>(level);
            const int32_t p = positions[i - 1];
            return (1.0f / static_cast<float>(s - p)) * static_cast<float>(level - p);
        }
    }
    return 0.0f;
}

float UpgradeProcessable::GetCeilingValue(float t) { return std::ceil(t); }

float UpgradeProcessable::GetCeilingValueFloat(float t) { return std::ceil(t); }

}  // namespace fizz
