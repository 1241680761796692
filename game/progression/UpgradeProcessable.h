// The upgrade track of one kind of station in one restaurant: level, stars, next price, revenue
// and process durations, saved under six keys. A plain object owned by its controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/CallbackList.h"
#include "game/core/ReadOnly.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeSpesification.h"

namespace fizz {

class UpgradeProcessable {
public:
    static constexpr const char* moneyUpgrade = "MoneyUpgrade";
    static constexpr const char* workSpeed = "WorkSpeed";
    static constexpr const char* levelTag = "Level";
    static constexpr const char* starCountTag = "StarCount";
    static constexpr const char* customerTimeTag = "customerTime";
    static constexpr const char* upgrPriceTag = "UpgradePrice";

    // Loads at once (and saves, so every key exists afterwards). `upgradeData` must outlive the
    // track: its arrays are read live.
    UpgradeProcessable(std::string playerPref, const std::vector<UpgradeSpesification>& upgradeSpesifications,
                       const UpgradeData& upgradeData);

    CallbackList<> OnStarChanged;   // once per star earned
    CallbackList<> OnLevelChanged;  // once per level-up, before the new price and revenue

    ReadOnly<std::string, UpgradeProcessable> ContentName;
    ReadOnly<int32_t, UpgradeProcessable> Level;        // starts at 1
    ReadOnly<float, UpgradeProcessable> revenueAmount;  // per served customer, before the income multiplier
    ReadOnly<float, UpgradeProcessable> workTime;       // a station's own process and the worker's
    ReadOnly<float, UpgradeProcessable> upgradePrice;   // of the next level-up
    ReadOnly<int32_t, UpgradeProcessable> starCount;
    ReadOnly<float, UpgradeProcessable> customerTime;  // a station's process with a customer
    ReadOnly<int32_t, UpgradeProcessable> totalStarCount;

    std::string PlayerPrefName;  // key prefix
    // Read live for MaxLevel, StarPositions and the factor arrays; outlives the track.
    const UpgradeData* data;
    std::vector<UpgradeSpesification> spesifications;

    void Save();
    // One level-up; the caller has paid and checked the maximum.
    void Upgrade();
    void ProfitUpgrade(float multiplier);
    void SpeedUpgrade(float multiplier);
    bool isMaxed() const;
    // Progress toward the next star, 0 to 1.
    float SliderFillAmount() const;

    // The longest saved process time taken as it is (unless the designers' base time is longer).
    static constexpr float kLongestProcessSeconds = 3600.0f;

    static float GetCeilingValue(float t);
    static float GetCeilingValueFloat(float t);

private:
    void Load();
    float Factor(const std::vector<float>& factors, const char* what) const;
    void KeepMoneyInRange();

    int32_t baseRevenueAmount = 0;
    int32_t basePrice = 0;
    float baseWorkTime = 0.0f;
    float baseCustomerWorkTime = 0.0f;

    // prefix + tag + scene number, made once: the scene number does not change while the track lives.
    std::string levelKey_, moneyKey_, workKey_, starKey_, priceKey_, customerKey_;
    mutable bool shortFactorsReported_ = false;
};

}  // namespace fizz
