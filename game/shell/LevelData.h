// The level shell's coin counters: the shown amount and its count-up, and the six saved values.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class LevelData : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* fakeCoinKey = "FakeCoin";
    static constexpr const char* coinKey = "Coin";
    static constexpr const char* coinMultiplierKey = "CoinMultiplier";
    static constexpr const char* levelKey = "Level";
    static constexpr const char* myHavePackKey = "MyHavePack";
    static constexpr const char* myHavePackMaxKey = "MyHavePackMax";
    static constexpr float kCountUpSeconds = 0.5f;

    float Coin = 0.0f;
    float InGameCoin = 0.0f;
    float FakeCoin = 0.0f;
    float CoinMultiplier = 0.0f;
    int32_t Level = 1;
    int32_t MyHavePack = 0;
    int32_t MyHavePackMax = 0;
    int32_t CarNextPackage = 0;
    Ref<Label> CoinText;

    // Writes the six counters, in this order: FakeCoin, Coin, CoinMultiplier, Level, MyHavePack,
    // MyHavePackMax. None of them is read back by the shell.
    void SaveDatas();
    // Counts Coin to FakeCoin (up or down) over half a second, then saves.
    void CoinPlusDelay();

    // "100", "12.5": the plain decimal text the coin label shows.
    static std::string CoinLabelText(float coin);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PrepareLevel();

    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
