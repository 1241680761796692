// Pool filling and taking, and the coin burst with its money text: the text rises for half a
// second and is then hidden, while its one-second fade is still under way.
#include "game/presentation/ParticleManager.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/UtilMath.h"

namespace fizz {

namespace {
const char* const kPoolNames[] = {"unlock burst", "coin burst", "money text"};
}

ParticleManager* ParticleManager::Instance() { return SingleInstance<ParticleManager>(); }

void ParticleManager::Warn(PoolKind kind, const char* what) {
    if (unusable_[kind]) return;
    unusable_[kind] = true;
    runtime().console().Log(fmt::format("ParticleManager on \"{}\": {}; no {} is shown", gameObject().name,
                                        what, kPoolNames[kind]));
}

void ParticleManager::Awake() {
    poolUnlockParticle.reserve(poolUnlockParticle.size() + kPoolSize);
    poolCoinParticle.reserve(poolCoinParticle.size() + kPoolSize);
    moneyEffectPool.reserve(moneyEffectPool.size() + kPoolSize);
    for (int i = 0; i < kPoolSize; ++i) {
        AddBurst(poolUnlockParticle, kUnlock);
        AddBurst(poolCoinParticle, kCoin);
        AddMoneyText();
    }
}

void ParticleManager::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyChangedWPos, this, &ParticleManager::OnMoneyCollected);
}

void ParticleManager::OnDisable() { subscriptions_.Clear(); }

ParticleEffect* ParticleManager::AddBurst(std::vector<Ref<ParticleEffect>>& pool, PoolKind kind) {
    // A template that failed once fails again: no copy is made and thrown away per collection.
    if (unusable_[kind]) return nullptr;
    const Template* t = kind == kUnlock ? unlockParticleTemplate : coinParticle;
    if (!t) {
        Warn(kind, "no template is set");
        return nullptr;
    }
    GameObject* copy = runtime().Instantiate(*t, &transform());
    if (!copy) {
        Warn(kind, "its template does not build");
        return nullptr;
    }
    ParticleEffect* effect = copy->GetComponentInChildren<ParticleEffect>(true);
    if (!effect) {
        copy->Destroy();
        Warn(kind, "its template has no ParticleEffect");
        return nullptr;
    }
    pool.push_back(effect);
    return effect;
}

bool ParticleManager::AddMoneyText() {
    if (unusable_[kMoneyText]) return false;
    if (!moneyEffectTemplate) {
        Warn(kMoneyText, "no template is set");
        return false;
    }
    GameObject* copy = runtime().Instantiate(*moneyEffectTemplate, moneyEffectParent.get());
    if (!copy) {
        Warn(kMoneyText, "its template does not build");
        return false;
    }
    OpacityGroup* group = copy->GetComponent<OpacityGroup>();
    if (!group) {
        copy->Destroy();
        Warn(kMoneyText, "its template has no OpacityGroup at its root");
        return false;
    }
    copy->SetActive(false);
    group->alpha = 0.0f;
    moneyEffectPool.push_back(group);
    return true;
}

ParticleEffect* ParticleManager::TakeBurst(std::vector<Ref<ParticleEffect>>& pool, PoolKind kind) {
    for (const Ref<ParticleEffect>& burst : pool) {
        if (ParticleEffect* b = burst.get(); b && !b->isPlaying()) return b;
    }
    return AddBurst(pool, kind);
}

ParticleEffect* ParticleManager::GetUnlockParticle() { return TakeBurst(poolUnlockParticle, kUnlock); }

size_t ParticleManager::TakeMoneyText() {
    for (size_t i = 0; i < moneyEffectPool.size(); ++i) {
        if (OpacityGroup* g = moneyEffectPool[i].get(); g && !g->gameObject().activeSelf()) return i;
    }
    if (!AddMoneyText()) return SIZE_MAX;
    return moneyEffectPool.size() - 1;
}

void ParticleManager::OnMoneyCollected(Transform* pos, int64_t moneyAmount) {
    if (!pos) return;
    const glm::vec3 where = pos->position();

    if (ParticleEffect* coin = TakeBurst(poolCoinParticle, kCoin)) {
        coin->transform().SetPosition(where);
        coin->Play();
    }

    const size_t index = TakeMoneyText();
    if (index == SIZE_MAX) return;
    OpacityGroup& group = *moneyEffectPool[index].get();
    if (moneySlots_.size() < moneyEffectPool.size()) moneySlots_.resize(moneyEffectPool.size());
    MoneyTextSlot& slot = moneySlots_[index];
    if (!slot.label) slot.label = group.gameObject().GetComponentInChildren<Label>(true);
    // A text comes back to the pool half-way through its fade; that old fade must not keep
    // writing its opacity over the new one.
    slot.fade.Kill();

    if (Label* label = slot.label.get()) label->text = UtilMath::ConvertToKFormat(moneyAmount);
    GameObject& text = group.gameObject();
    text.transform().SetPosition(where);
    group.alpha = 1.0f;
    text.SetActive(true);

    Tweens& tweens = runtime().tweens();
    slot.fade = tweens.Fade(group, 0.0f, kTextFadeSeconds);
    // The rise completes only while its target, the text's transform, is alive, so the text is
    // alive then too; a bare pointer keeps the callback small enough not to allocate.
    GameObject* textObject = &text;
    tweens.Move(text.transform(), where + glm::vec3(0.0f, kTextRiseHeight, 0.0f), kTextRiseSeconds)
        .OnComplete([textObject] { textObject->SetActive(false); });
}

void ParticleManager::Register(TypeRegistry& registry) {
    registry.Behaviour<ParticleManager>("ParticleManager")
        .Field("unlockParticleTemplate", &ParticleManager::unlockParticleTemplate)
        .Field("coinParticle", &ParticleManager::coinParticle)
        .Field("moneyEffectParent", &ParticleManager::moneyEffectParent)
        .Field("moneyEffectTemplate", &ParticleManager::moneyEffectTemplate);
}

}  // namespace fizz
