// Pools of unlock bursts, coin bursts and floating money texts, filled up front, and the coin
// burst with a rising money amount wherever money is collected at a place.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/ParticleEffect.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class ParticleManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kPoolSize = 50;
    static constexpr float kTextRiseSeconds = 0.5f;
    static constexpr float kTextFadeSeconds = 1.0f;
    static constexpr float kTextRiseHeight = 1.0f;  // world units straight up

    static ParticleManager* Instance();

    const Template* unlockParticleTemplate = nullptr;
    const Template* coinParticle = nullptr;
    Ref<Transform> moneyEffectParent;
    const Template* moneyEffectTemplate = nullptr;  // an opacity group with a text label below it
    // Filled when the manager is created; they grow by one when every member is busy, never shrink.
    std::vector<Ref<ParticleEffect>> poolUnlockParticle;
    std::vector<Ref<ParticleEffect>> poolCoinParticle;
    std::vector<Ref<OpacityGroup>> moneyEffectPool;

    // An unlock burst that is not playing, for the caller to place and play; null without a template.
    ParticleEffect* GetUnlockParticle();
    // The coin burst and the rising money text at `pos`.
    void OnMoneyCollected(Transform* pos, int64_t moneyAmount);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    enum PoolKind { kUnlock, kCoin, kMoneyText, kPoolKinds };

    ParticleEffect* TakeBurst(std::vector<Ref<ParticleEffect>>& pool, PoolKind kind);
    ParticleEffect* AddBurst(std::vector<Ref<ParticleEffect>>& pool, PoolKind kind);
    size_t TakeMoneyText();  // index into moneyEffectPool, or SIZE_MAX
    bool AddMoneyText();
    // Says once why a pool cannot be served; from then on that pool makes no more copies.
    void Warn(PoolKind kind, const char* what);

    // Beside each money text: its label and the fade it last ran.
    struct MoneyTextSlot {
        Ref<Label> label;
        Tween fade;
    };
    std::vector<MoneyTextSlot> moneySlots_;
    bool unusable_[kPoolKinds] = {false, false, false};
    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
