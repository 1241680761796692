// One offer of the upgrade shop: its texts set once, the buy button that follows the wallet, and
// the two ways to buy it, which both run the offer's actions, hide it and remember it.
#include "game/progression/UpgradePanel.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/core/SceneKeys.h"
#include "game/core/UtilMath.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/progression/OnChangeAction.h"
#include "game/services/AdvertisementManager.h"
#include "game/services/MaxManager.h"

namespace fizz {

std::string UpgradePanel::PurchaseKey() const { return SceneKey(playerPrefky); }

bool UpgradePanel::IsBought() const { return granted_ || runtime().prefs().HasKey(PurchaseKey()); }

void UpgradePanel::InitData() {
    if (runtime().prefs().HasKey(PurchaseKey())) gameObject().SetActive(false);
}

void UpgradePanel::Awake() {
    if (playerPrefky.empty()) {
        // Every offer without a prefix would share one key: buying one would hide them all after
        // a restart. Still playable, so only said.
        runtime().console().Log(fmt::format("UpgradePanel on \"{}\": no playerPrefky set; its purchase shares the key \"{}\"",
                                            gameObject().name, PurchaseKey()));
    }
    if (Label* l = description.get()) l->text = panelData.Description;
    if (Label* l = title.get()) l->text = panelData.Title;
    if (Label* l = priceText.get()) l->text = UtilMath::ConvertToKFormat(panelData.Price);
    if (Image* i = icon.get()) i->sprite = panelData.rendr;
    if (Button* first = gameObject().GetComponentInChildren<Button>()) {
        Ref<UpgradePanel> self(this);
        first->AddListener([self] {
            if (UpgradePanel* p = self.get()) p->Action();
        });
    }
}

void UpgradePanel::OnEnable() {
    OnMoneyChanged();
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyChanged, this, &UpgradePanel::OnMoneyChanged);
}

void UpgradePanel::OnDisable() { subscriptions_.Clear(); }

void UpgradePanel::OnMoneyChanged() {
    Button* button = buyButton.get();
    if (!button) return;
    const MoneyHandler* wallet = MoneyHandler::Instance();
    button->interactable = wallet && wallet->Money() >= Price();
}

bool UpgradePanel::BeginGrant() {
    if (IsBought()) return false;
    granted_ = true;
    for (OnChangeAction* action : panelData.buttonActions) {
        if (action) action->OnActionChanged();
    }
    return true;
}

void UpgradePanel::FinishGrant() {
    gameObject().SetActive(false);
    runtime().prefs().SetInt(PurchaseKey(), 1);
    if (PlayStats* stats = PlayStats::Current()) ++stats->shopBought;
    PlayStats::Record("shop", gameObject().name);
}

void UpgradePanel::Action() {
    // The button's enabled state is the affordability guard, as for every purchase button.
    if (!BeginGrant()) return;
    if (SoundEffectPlayer* sound = SoundEffectPlayer::Instance()) sound->PlayClickSound();
    // The spend re-runs the shop's arrow scan while this offer still counts as available.
    if (MoneyHandler* wallet = MoneyHandler::Instance()) wallet->MoneySpend(Price());
    FinishGrant();
}

void UpgradePanel::ActionReward() {
    if (!BeginGrant()) return;
    FinishGrant();
}

void UpgradePanel::ShowRewarded() {
    AdvertisementManager* ads = AdvertisementManager::Instance();
    if (!ads) return;
    // The callback may come after this offer is gone (a scene change): it then does nothing.
    Ref<UpgradePanel> self(this);
    ads->ShowRewarded(
        [self] {
            if (UpgradePanel* p = self.get()) p->ActionReward();
        },
        MaxManager::kUpgradePanelPlacement);
}

void UpgradePanelData::Register(TypeRegistry& registry) {
    registry.Struct<UpgradePanelData>("UpgradePanelData")
        .Field("buttonActions", &UpgradePanelData::buttonActions)
        .Field("Title", &UpgradePanelData::Title)
        .Field("Description", &UpgradePanelData::Description)
        .Field("Price", &UpgradePanelData::Price)
        .Field("rendr", &UpgradePanelData::rendr);
}

void UpgradePanel::Register(TypeRegistry& registry) {
    registry.Behaviour<UpgradePanel>("UpgradePanel")
        .Field("buyButton", &UpgradePanel::buyButton)
        .Field("description", &UpgradePanel::description)
        .Field("title", &UpgradePanel::title)
        .Field("priceText", &UpgradePanel::priceText)
        .Field("icon", &UpgradePanel::icon)
        .Field("playerPrefky", &UpgradePanel::playerPrefky)
        .Field("panelData", &UpgradePanel::panelData)
        .Operation("InitData", &UpgradePanel::InitData)
        .Operation("Action", &UpgradePanel::Action)
        .Operation("ShowRewarded", &UpgradePanel::ShowRewarded)
        .Operation("ActionReward", &UpgradePanel::ActionReward)
        .Operation("OnMoneyChanged", &UpgradePanel::OnMoneyChanged);
}

}  // namespace fizz
