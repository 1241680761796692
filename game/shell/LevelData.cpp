// The coin counters' level preparation, count-up and save.
#include "game/shell/LevelData.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"

namespace fizz {

std::string LevelData::CoinLabelText(float coin) { return fmt::format("{}", coin); }

// Without a bus nothing is subscribed. GameManager raises one preparation from its own OnEnable,
// which reaches this object only if it was enabled earlier.
void LevelData::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnPrepareLevel, this, &LevelData::PrepareLevel);
}

void LevelData::OnDisable() { subscriptions_.Clear(); }

void LevelData::PrepareLevel() {
    // The text is a snapshot: the count-up in CoinPlusDelay changes Coin without writing the
    // label.
    if (Label* label = CoinText.get()) label->text = CoinLabelText(Coin);
    InGameCoin = 0.0f;
}

// Stores Coin as it stands, so a call midway through a count-up saves the partial amount beside
// the full FakeCoin.
void LevelData::SaveDatas() {
    PrefsStore& prefs = runtime().prefs();
    prefs.SetFloat(fakeCoinKey, FakeCoin);
    prefs.SetFloat(coinKey, Coin);
    prefs.SetFloat(coinMultiplierKey, CoinMultiplier);
    prefs.SetInt(levelKey, Level);
    prefs.SetInt(myHavePackKey, MyHavePack);
    prefs.SetInt(myHavePackMaxKey, MyHavePackMax);
}

void LevelData::CoinPlusDelay() {
    // Keeps the amount from before the count-up: with Coin 100 and FakeCoin 150, InGameCoin stays
    // 100 while Coin climbs to 150.
    InGameCoin = Coin;
    Ref<LevelData> self = this;
    runtime()
        .tweens()
        .Float(
            Coin, FakeCoin, kCountUpSeconds,
            [self](float v) {
                // The reference is checked at each step because the object may be destroyed while
                // the tween runs.
                if (self) self->Coin = v;
            },
            this)
        .SetEase(Ease::Flash)
        .OnComplete([self] {
            // Saving waits for completion; a tween killed by GameManager's StopPlay leaves Coin
            // partway and skips this save.
            if (self) self->SaveDatas();
        });
}

void LevelData::Register(TypeRegistry& registry) {
    registry.Behaviour<LevelData>("LevelData")
        .Field("Coin", &LevelData::Coin)
        .Field("InGameCoin", &LevelData::InGameCoin)
        .Field("FakeCoin", &LevelData::FakeCoin)
        .Field("CoinMultiplier", &LevelData::CoinMultiplier)
        .Field("Level", &LevelData::Level)
        .Field("MyHavePack", &LevelData::MyHavePack)
        .Field("MyHavePackMax", &LevelData::MyHavePackMax)
        .Field("CarNextPackage", &LevelData::CarNextPackage)
        .Field("CoinText", &LevelData::CoinText);
}

}  // namespace fizz
