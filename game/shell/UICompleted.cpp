// The completed panel: the multiplier, the claim routine and the next level.
#include "game/shell/UICompleted.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"
#include "game/shell/LevelData.h"
#include "game/shell/UIManager.h"

namespace fizz {

namespace {
// Runs the level-completed panel from the choice of a factor to the next level. Multiplier stores
// InGameCoin times the factor in multi; GetClaim starts ClaimRoutine, which adds multi to
// FakeCoin, has LevelData count up and save, then asks the bus for the next preparation. NextLevel
// asks for it at once and pays nothing. OriginMultiplierUI forwards its three operations to
// Multiplier, each with a fixed factor.
constexpr float kClaimStartSeconds = 1.0f;
constexpr float kCoinAnimSeconds = 2.0f;
constexpr float kCountUpWaitSeconds = 2.0f;
}  // namespace

UICompleted* UICompleted::Instance() { return SingleInstance<UICompleted>(); }

std::string UICompleted::ClaimText(float amount) { return "+$ " + LevelData::CoinLabelText(amount); }

void UICompleted::OnEnable() {
    // Shown: the indicator swings again and both answers are offered.
    if (Animator* a = originAnim.get()) a->speed = 1.0f;
    multiplierOpen = true;
    SetObjectActive(UIClaim, true);
    SetObjectActive(UIThanks, true);
}

void UICompleted::Multiplier(float x) {
    // Exact comparison works because 1.5, 2.5 and 3 are all exact in binary floating point. Any
    // other factor leaves multi and the label as they were.
    if (x != 1.5f && x != 2.5f && x != 3.0f) return;
    LevelData* data = ShellLevelData();
    // With 100 coins and a factor of 2.5, multi becomes 250 and the label "+$ 250"; without level
    // data the amount is 0.
    multi = (data ? data->InGameCoin : 0.0f) * x;
    if (Label* l = inGameMultiplierCoin.get()) l->text = ClaimText(multi);
}

void UICompleted::GetClaim() {
    // Both answers are hidden before the routine starts, so neither is on offer while it waits;
    // OnEnable shows them again.
    SetObjectActive(UIClaim, false);
    SetObjectActive(UIThanks, false);
    if (Animator* a = originAnim.get()) a->speed = 0.0f;
    StartRoutine(ClaimRoutine());
}

Routine UICompleted::ClaimRoutine() {
    co_await WaitSeconds(kClaimStartSeconds);
    if (Animator* a = coinAnim.get()) a->Play("Money");
    co_await WaitSeconds(kCoinAnimSeconds);
    if (LevelData* data = ShellLevelData()) {
        // multi is read here, three seconds after the claim. Only FakeCoin is raised directly, as
        // CoinPlusDelay moves Coin towards it.
        data->FakeCoin += multi;
        data->CoinPlusDelay();
    }
    // Longer than the half-second count-up, so the new total stays in view; the preparation comes
    // 1 + 2 + 2 = 5 seconds after the claim.
    co_await WaitSeconds(kCountUpWaitSeconds);
    if (EventManager* bus = EventManager::Instance()) bus->PrepareLevel();
    gameObject().SetActive(false);
}

void UICompleted::NextLevel() {
    SetObjectActive(UIClaim, false);
    SetObjectActive(UIThanks, false);
    if (EventManager* bus = EventManager::Instance()) bus->PrepareLevel();
}

void UICompleted::Register(TypeRegistry& registry) {
    registry.Behaviour<UICompleted>("UICompleted")
        .Field("UIClaim", &UICompleted::UIClaim)
        .Field("UIThanks", &UICompleted::UIThanks)
        .Field("originAnim", &UICompleted::originAnim)
        .Field("coinAnim", &UICompleted::coinAnim)
        .Field("inGameMultiplierCoin", &UICompleted::inGameMultiplierCoin)
        .Operation("Multiplier", &UICompleted::Multiplier)
        .Operation("GetClaim", &UICompleted::GetClaim)
        .Operation("NextLevel", &UICompleted::NextLevel)
        .Operation("ClaimRewarded", &UICompleted::ClaimRewarded);
}

void OriginMultiplierUI::Mutliply1_5() {
    if (UICompleted* c = CompletedUI.get()) c->Multiplier(1.5f);
}
void OriginMultiplierUI::Mutliply2_5() {
    if (UICompleted* c = CompletedUI.get()) c->Multiplier(2.5f);
}
void OriginMultiplierUI::Mutliply3() {
    if (UICompleted* c = CompletedUI.get()) c->Multiplier(3.0f);
}

void OriginMultiplierUI::Register(TypeRegistry& registry) {
    registry.Behaviour<OriginMultiplierUI>("OriginMultiplierUI")
        .Field("CompletedUI", &OriginMultiplierUI::CompletedUI)
        .Operation("Mutliply1_5", &OriginMultiplierUI::Mutliply1_5)
        .Operation("Mutliply2_5", &OriginMultiplierUI::Mutliply2_5)
        .Operation("Mutliply3", &OriginMultiplierUI::Mutliply3);
}

}  // namespace fizz
