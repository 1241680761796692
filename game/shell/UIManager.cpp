// The shell's panels and cameras at each level event, the pack shop's buttons.
#include "game/shell/UIManager.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelData.h"

namespace fizz {

// Switches the shell's panels and cameras between play and shop and handles the unlocking of
// packs. This lookup and SetObjectActive are also used by the other panels, and both accept a
// missing object, so a partly filled scene still runs. Preparation and CloseShop lead back to the
// in-game view; GetNewCar raises the unlocked pack, saves, and after a delay asks the bus for the
// next preparation through NoThanks.
LevelData* ShellLevelData() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->datas.get() : nullptr;
}

void SetObjectActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}

namespace {
// Exactly one of the two cameras is meant to be on, so both are set from the one flag.
void SetCameras(bool inGame) {
    if (GameManager* gm = GameManager::Instance()) {
        SetObjectActive(gm->cameraInGame, inGame);
        SetObjectActive(gm->cameraUI, !inGame);
    }
}
}  // namespace

UIManager* UIManager::Instance() { return SingleInstance<UIManager>(); }

void UIManager::Start() {
    LevelData* data = ShellLevelData();
    if (!data) return;
    // An index, not a count: a value of 2 shows packs 0, 1 and 2 and needs at least 3 entries.
    // With 3 entries and a value of 5 the line below is logged and the loop stops after pack 2; a
    // negative value shows none.
    const int32_t last = data->MyHavePackMax;
    if (last >= static_cast<int32_t>(packUI.size()))
        runtime().console().Log(fmt::format("UIManager: MyHavePackMax is {} but packUI holds {} packs; the packs past it stay hidden",
                                            last, packUI.size()));
    for (int32_t i = 0; i <= last && i < static_cast<int32_t>(packUI.size()); ++i) SetObjectActive(packUI[static_cast<size_t>(i)], true);
}

void UIManager::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnPrepareLevel, this, &UIManager::PrepareLevel);
        subscriptions_.Add(bus->LevelCompleted, this, &UIManager::LevelCompleted);
    }
}

void UIManager::OnDisable() { subscriptions_.Clear(); }

void UIManager::PrepareLevel() {
    SetObjectActive(RewardPanel, false);
    SetObjectActive(InGamePanel, true);
    SetCameras(true);
}

// The button stays hidden until CloseShop shows it again; PrepareLevel does not restore it.
void UIManager::LevelCompleted() { SetObjectActive(ShopButton, false); }

void UIManager::CloseShop() {
    SetObjectActive(RewardPanel, false);
    SetObjectActive(InGamePanel, true);
    SetObjectActive(ShopArea, false);
    if (LevelData* data = ShellLevelData()) {
        // The index comes from scene data, so it is checked at both ends; with 4 car packs only 0
        // to 3 hide one, and the rest of the shop closes in any case.
        const int32_t next = data->CarNextPackage;
        if (next >= 0 && next < static_cast<int32_t>(CarPack.size())) SetObjectActive(CarPack[static_cast<size_t>(next)], false);
    }
    SetObjectActive(CarPackUI, false);
    SetObjectActive(shopUI, false);
    SetCameras(true);
    SetObjectActive(ShopButton, true);
}

void UIManager::GetNewCar() {
    if (LevelData* data = ShellLevelData()) {
        // Keeps MyHavePackMax a valid index into packUI. With 4 packs, 2 becomes 3, but 3 stays
        // because 3 + 1 is not below 4, and the console shows "4 of 4". MyHavePack is set and the
        // counters are saved in both cases.
        if (data->MyHavePackMax + 1 < static_cast<int32_t>(packUI.size()))
            data->MyHavePackMax += 1;
        else
            runtime().console().Log(fmt::format("UIManager: every pack is unlocked already ({} of {})",
                                                data->MyHavePackMax + 1, packUI.size()));
        data->MyHavePack = 1;
        data->SaveDatas();
    }
    // Both buttons go at once, so no second answer is on offer during the delay.
    SetObjectActive(ClaimNewCar, false);
    SetObjectActive(NoThanksBTN, false);
    // The call fires later, when this manager may already be destroyed; the Ref is checked then,
    // where a captured `this` could dangle.
    Ref<UIManager> self(this);
    runtime().tweens().DelayedCall(kNoThanksDelay, [self] {
        if (UIManager* m = self.get()) m->NoThanks();
    });
}

// Serves both as the button's own operation and as the end of GetNewCar, so refusing and claiming
// lead to the same preparation.
void UIManager::NoThanks() {
    if (EventManager* bus = EventManager::Instance()) bus->PrepareLevel();
}

void UIManager::FailFeedBack() {
    if (Animator* a = feedBackFail.get()) a->Play("Fail");
}

void UIManager::Register(TypeRegistry& registry) {
    registry.Behaviour<UIManager>("UIManager")
        .Field("ShopButton", &UIManager::ShopButton)
        .Field("RewardPanel", &UIManager::RewardPanel)
        .Field("InGamePanel", &UIManager::InGamePanel)
        .Field("CarPack", &UIManager::CarPack)
        .Field("CarPackUI", &UIManager::CarPackUI)
        .Field("shopUI", &UIManager::shopUI)
        .Field("shopNewCarUI", &UIManager::shopNewCarUI)
        .Field("Garage", &UIManager::Garage)
        .Field("ShopArea", &UIManager::ShopArea)
        .Field("packUI", &UIManager::packUI)
        .Field("ClaimNewCar", &UIManager::ClaimNewCar)
        .Field("NoThanksBTN", &UIManager::NoThanksBTN)
        .Field("feedBackFail", &UIManager::feedBackFail)
        .Operation("CloseShop", &UIManager::CloseShop)
        .Operation("GetNewCar", &UIManager::GetNewCar)
        .Operation("NoThanks", &UIManager::NoThanks)
        .Operation("FailFeedBack", &UIManager::FailFeedBack)
        .Operation("Tap_To_Play", &UIManager::Tap_To_Play)
        .Operation("GetNewCarRewarded", &UIManager::GetNewCarRewarded);
}

}  // namespace fizz
