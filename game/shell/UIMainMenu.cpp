// The menu's buttons and the slides of its groups.
#include "game/shell/UIMainMenu.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/UIManager.h"

namespace fizz {

namespace {
// Drives the menu through tweens: groups slide to their anchors on bus events, and panels grow
// when a button opens them and shrink when closed. A preparation moves the setting group and a
// completed level moves the store group, through handlers held only while the menu is enabled.
// Opening activates a panel before scaling it, while closing deactivates it only after the scaling
// ends. A missing object or anchor just skips its step.
void Slide(Runtime& rt, const Ref<GameObject>& group, const Ref<Transform>& anchor, float seconds) {
    GameObject* g = group.get();
    Transform* to = anchor.get();
    if (g && to) rt.tweens().Move(g->transform(), to->position(), seconds).SetEase(Ease::InFlash);
}
}  // namespace

void UIMainMenu::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnPrepareLevel, this, &UIMainMenu::PrepareLevel);
        subscriptions_.Add(bus->LevelCompleted, this, &UIMainMenu::LevelCompleted);
        subscriptions_.Add(bus->LevelFailed, this, &UIMainMenu::LevelFailed);
    }
}

// OnEnable adds the handlers anew each time, so without this a menu that was disabled and enabled
// again would react twice to one event.
void UIMainMenu::OnDisable() { subscriptions_.Clear(); }

void UIMainMenu::PrepareLevel() { Slide(runtime(), settingGroup, settingGoTransform, kSlideSeconds); }
void UIMainMenu::LevelCompleted() { Slide(runtime(), storeGroup, storeGoTransform, kSlideSeconds); }

// Only the target scale of 1 is given, so the panel grows from the scale it has now, which is zero
// after a completed Close.
void UIMainMenu::PopUp(const Ref<GameObject>& panel) {
    GameObject* p = panel.get();
    if (!p) return;
    p->SetActive(true);
    runtime().tweens().Scale(p->transform(), glm::vec3(1.0f), kPopSeconds).SetEase(Ease::OutElastic);
}

void UIMainMenu::FrenchiseButon() { PopUp(FrenchisePanel); }
void UIMainMenu::SettingButon() { PopUp(SettingPanel); }

// Switches the shell from play to shop: the in-game panel and camera go off, the reward panel,
// shop, garage and UI camera come on. UIManager and GameManager are checked separately, so
// ShopPanel still opens when either is absent. UIManager::CloseShop brings the in-game panel and
// camera back.
void UIMainMenu::ShopButon() {
    if (UIManager* ui = UIManager::Instance()) {
        SetObjectActive(ui->RewardPanel, true);
        SetObjectActive(ui->InGamePanel, false);
        SetObjectActive(ui->shopUI, true);
        SetObjectActive(ui->Garage, true);
        SetObjectActive(ui->ShopArea, false);
        SetObjectActive(ui->shopNewCarUI, false);
    }
    SetObjectActive(ShopPanel, true);
    if (GameManager* gm = GameManager::Instance()) {
        SetObjectActive(gm->cameraInGame, false);
        SetObjectActive(gm->cameraUI, true);
    }
    if (GameObject* p = ShopPanel.get())
        runtime().tweens().Scale(p->transform(), glm::vec3(1.0f), kPopSeconds).SetEase(Ease::OutElastic);
}

void UIMainMenu::Close(const Ref<GameObject>& panel) {
    GameObject* p = panel.get();
    if (!p) return;
    // Deactivated when its own tween completes, even when it cuts an opening tween short.
    Ref<GameObject> target = panel;
    // The callback runs after this method has returned, so it holds its own Ref instead of the
    // `panel` parameter, and looks the object up again in case it was destroyed during the tween.
    runtime()
        .tweens()
        .Scale(p->transform(), glm::vec3(0.0f), kPopSeconds)
        .SetEase(Ease::InElastic)
        .OnComplete([target] {
            if (GameObject* o = target.get()) o->SetActive(false);
        });
}

// Neither panel is checked for being open; one that is already closed is scaled to zero and
// deactivated again. The cameras and the panels of UIManager are not touched here.
void UIMainMenu::ClosePanel() {
    Close(SettingPanel);
    Close(ShopPanel);
}

void UIMainMenu::Register(TypeRegistry& registry) {
    registry.Behaviour<UIMainMenu>("UIMainMenu")
        .Field("storeGoTransform", &UIMainMenu::storeGoTransform)
        .Field("settingGoTransform", &UIMainMenu::settingGoTransform)
        .Field("FrenchisePanel", &UIMainMenu::FrenchisePanel)
        .Field("SettingPanel", &UIMainMenu::SettingPanel)
        .Field("ShopPanel", &UIMainMenu::ShopPanel)
        .Field("storeGroup", &UIMainMenu::storeGroup)
        .Field("settingGroup", &UIMainMenu::settingGroup)
        .Operation("FrenchiseButon", &UIMainMenu::FrenchiseButon)
        .Operation("SettingButon", &UIMainMenu::SettingButon)
        .Operation("ShopButon", &UIMainMenu::ShopButon)
        .Operation("ClosePanel", &UIMainMenu::ClosePanel);
}

}  // namespace fizz
