// The upgrade shop: hiding bought offers at creation, the flash opening, the arrow scan and the
// shop's two tutorial steps.
#include "game/progression/UpgradeParent.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/TutorialManager.h"
#include "game/progression/UpgradePanel.h"

namespace fizz {

// Runs the shop from two independent paths. At Awake each listed panel prepares itself through
// InitData. From then on, while this object is enabled, the money event drives isBuyable, which
// looks for an active offer the wallet covers and sets the arrow and the first tutorial request
// from the result. OpenUpgradeScreen only shows and scales the screen, so it neither reads nor
// changes the arrow.
void UpgradeParent::InitUpgraders() {
    for (const Ref<UpgradePanel>& offer : panelz) {
        if (UpgradePanel* p = offer.get()) p->InitData();
    }
}

void UpgradeParent::Awake() { InitUpgraders(); }

// Scans once before subscribing, because money may have changed while this object was disabled and
// not listening.
void UpgradeParent::OnEnable() {
    isBuyable();
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyChanged, this, &UpgradeParent::isBuyable);
}

void UpgradeParent::OnDisable() { subscriptions_.Clear(); }

void UpgradeParent::OpenUpgradeScreen() {
    GameObject* screen = panelGo.get();
    if (!screen) return;
    screen->SetActive(true);
    // The scale is zeroed before the tween starts, so the screen grows from nothing even if it was
    // left at full size by an earlier opening.
    screen->transform().SetLocalScale(glm::vec3(0.0f));
    runtime().tweens().Scale(screen->transform(), glm::vec3(1.0f), kOpenSeconds).SetEase(Ease::Flash);
}

void UpgradeParent::isBuyable() {
    // Hidden first so that every way out without a match leaves the arrow off.
    if (GameObject* arrow = uparrow.get()) arrow->SetActive(false);
    const MoneyHandler* wallet = MoneyHandler::Instance();
    const int64_t money = wallet ? wallet->Money() : 0;
    for (const Ref<UpgradePanel>& offer : panelz) {
        const UpgradePanel* p = offer.get();
        // A bought offer's object is inactive; whether the screen is open does not matter.
        if (!p || !p->gameObject().activeSelf()) continue;
        // An exact balance is enough: with 100 in the wallet and prices 150 and 100, the second
        // offer matches and the scan ends there.
        if (money < p->Price()) continue;
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartTutorial(kAffordableTutorial);
        if (GameObject* arrow = uparrow.get()) arrow->SetActive(true);
        return;
    }
}

void UpgradeParent::CallTutorial() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartTutorial(kShopTutorial);
}

void UpgradeParent::Register(TypeRegistry& registry) {
    registry.Behaviour<UpgradeParent>("UpgradeParent")
        .Field("panelz", &UpgradeParent::panelz)
        .Field("uparrow", &UpgradeParent::uparrow)
        .Field("panelGo", &UpgradeParent::panelGo)
        .Operation("InitUpgraders", &UpgradeParent::InitUpgraders)
        .Operation("OpenUpgradeScreen", &UpgradeParent::OpenUpgradeScreen)
        .Operation("isBuyable", &UpgradeParent::isBuyable)
        .Operation("CallTutorial", &UpgradeParent::CallTutorial);
}

}  // namespace fizz
