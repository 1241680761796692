// The station panel's redraw and purchase, the unlock panel, the notices and the tap rule: a tap
// outside the panels' own layer closes both panels before the tapped object hears of it.
#include "game/presentation/InGameUIHandler.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/core/IClickable.h"
#include "game/core/MoneyAmount.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "game/core/UtilMath.h"
#include "game/presentation/InputHandler.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/presentation/UpgradeNotifyPanel.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"

namespace fizz {

namespace {

// A reference that is unset or whose label is gone is skipped, so callers can redraw a panel
// without checking each widget first.
void SetText(const Ref<Label>& label, std::string text) {
    if (Label* l = label.get()) l->text = std::move(text);
}

void SetInteractable(const Ref<Button>& button, bool value) {
    if (Button* b = button.get()) b->interactable = value;
}

// With no wallet the balance reads as 0, which disables both buy buttons for any price above zero.
int64_t Balance() {
    const MoneyHandler* wallet = MoneyHandler::Instance();
    return wallet ? wallet->Money() : 0;
}

void PlayClick() {
    if (SoundEffectPlayer* sound = SoundEffectPlayer::Instance()) sound->PlayClickSound();
}

}  // namespace

InGameUIHandler* InGameUIHandler::Instance() { return SingleInstance<InGameUIHandler>(); }

// The tap subscription sits in its own member because OnDisable clears only subscriptions_: taps
// still reach OnClickedObject while this behaviour is disabled. Without an InputHandler on the
// same object, no tap arrives at all.
void InGameUIHandler::Awake() {
    nLayerWorldSpaceCanvas = runtime().config().LayerIndex(strWorldSpaceTag);
    handler = gameObject().GetComponent<InputHandler>();
    if (InputHandler* input = handler.get())
        clickSubscription_.Add(input->onClickObj, this, &InGameUIHandler::OnClickedObject);
}

void InGameUIHandler::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        // RefreshData and RefreshUnlockButton listen separately because the two panels follow
        // different rules: the station button is recomputed both ways on each change, the unlock
        // button can only be switched off.
        subscriptions_.Add(bus->OnMoneyChanged, this, &InGameUIHandler::RefreshData);
        subscriptions_.Add(bus->OnMoneyChanged, this, &InGameUIHandler::RefreshUnlockButton);
        subscriptions_.Add(bus->OnNotificationCalled, this, &InGameUIHandler::NotificationCalled);
    }
    // Money may have changed while this was not listening; the buy button must not keep a state
    // the wallet no longer backs.
    RefreshData();
    RefreshUnlockButton();
}

void InGameUIHandler::OnDisable() { subscriptions_.Clear(); }

// Shared by both panels. The root is moved before it is activated, so it does not appear at its
// previous place, and its scale is set to zero on each opening, so a panel that is already open
// also grows again from nothing at the new spot.
void InGameUIHandler::OpenPanel(GameObject& root, Transform& at) {
    Transform& t = root.transform();
    t.SetPosition(at.position());
    root.SetActive(true);
    t.SetLocalScale(glm::vec3(0.0f));
    runtime().tweens().Scale(t, glm::vec3(1.0f), kOpenSeconds).SetEase(Ease::Flash);
    PlayClick();
}

void InGameUIHandler::ShowDataUI(std::shared_ptr<UpgradeProcessable> track, Transform& targetPos) {
    if (GameObject* root = uiTransform.get()) OpenPanel(*root, targetPos);
    // The track must be stored before RefreshData, which draws whatever data holds.
    data = std::move(track);
    RefreshData();
}

// Until the first ShowDataUI there is no track and nothing is drawn. Closing the panel does not
// reset data, so later money changes go on redrawing the hidden panel.
void InGameUIHandler::RefreshData() {
    const UpgradeProcessable* track = data.get();
    if (!track) return;
    SetInteractable(buyButton, track->upgradePrice <= static_cast<float>(Balance()));
    GetStars(track->totalStarCount);
    FillStars(track->starCount);
    if (Slider* slider = processSlider.get()) slider->SetValue(track->SliderFillAmount());
    SetText(LevelText, "Level ." + std::to_string(track->Level.get()));
    SetText(workTime, fmt::format("{:.1f}s", track->workTime.get()));
    SetText(price, UtilMath::ConvertToKFormat(track->upgradePrice.get()));
    // The multiplier affects only the text; the track's own revenueAmount is left as it is. A
    // revenue of 600 with a multiplier of 2 is 1200 and reads "1.2K".
    SetText(revenueText, UtilMath::ConvertToKFormat(track->revenueAmount *
                                                    RewardedStrings::Of(runtime()).PriceMultiplier));
    SetText(ContentName, track->ContentName);
    // This has to stay after the price and button lines above, because it overrides both: at the
    // top level the button is off however large the balance is.
    if (track->Level == track->data->MaxLevel) {
        SetInteractable(buyButton, false);
        SetText(price, "MAX");
    }
}

// Hiding all stars first removes those left from a track that had more. With five stars in the
// list, a count of 3 shows the first three, a count of 0 shows none, and a count of 7 stops at the
// fifth.
void InGameUIHandler::GetStars(int count) {
    for (const Ref<GameObject>& star : stars) {
        if (GameObject* s = star.get()) s->SetActive(false);
    }
    for (int i = 0; i < count && static_cast<size_t>(i) < stars.size(); ++i) {
        if (GameObject* s = stars[static_cast<size_t>(i)].get()) s->SetActive(true);
    }
}

// Works by position in the same list as GetStars and paints hidden stars too, so a star shown
// later never carries the yellow of an earlier track. A starCount beyond the list is cut off at
// its end.
void InGameUIHandler::FillStars(int starCount) {
    auto paint = [](const Ref<GameObject>& star, const glm::vec4& colour) {
        if (GameObject* s = star.get()) {
            if (Image* image = s->GetComponent<Image>()) image->color = colour;
        }
    };
    for (const Ref<GameObject>& star : stars) paint(star, kStarGrey);
    for (int i = 0; i < starCount && static_cast<size_t>(i) < stars.size(); ++i)
        paint(stars[static_cast<size_t>(i)], kStarYellow);
}

void InGameUIHandler::BuyButton() {
    // Kept alive through the purchase: a milestone action may open another track in the panel.
    std::shared_ptr<UpgradeProcessable> track = data;
    if (!track) return;
    // Payment comes before Upgrade() so that the price charged is the one the track had when the
    // button was pressed, whatever the upgrade does to it. The balance is not compared here;
    // RefreshData's interactable state is what keeps an unaffordable press out.
    OnUpgradeGet();
    track->Upgrade();
    if (PlayStats* stats = PlayStats::Current()) ++stats->upgrades;
    // Recorded after Upgrade(), so the entry carries the level the track has reached, not the one
    // it was bought from.
    PlayStats::Record("upgrade", fmt::format("{}:{}", track->PlayerPrefName, static_cast<int32_t>(track->Level)));
    RefreshData();
}

void InGameUIHandler::OnUpgradeGet() {
    PlayClick();
    MoneyHandler* wallet = MoneyHandler::Instance();
    if (wallet && data) wallet->MoneySpend(TruncateToMoney(data->upgradePrice));
}

void InGameUIHandler::ShowUnlockDataUI(int unlockPrice, std::function<void()> act, Transform& canvasPos) {
    if (GameObject* root = uiUnlockerTransform.get()) OpenPanel(*root, canvasPos);
    SetText(priceUnlock, UtilMath::ConvertToKFormat(unlockPrice));
    // Remembered for RefreshUnlockButton, which has to compare later balances with the price of
    // this opening.
    unlockPrice_ = unlockPrice;
    SetInteractable(buttonUnlock, Balance() >= unlockPrice);
    Button* button = buttonUnlock.get();
    if (!button) return;
    // The button is reused for each unlock, so the listeners of the previous opening must go
    // first; otherwise one press would also run and charge for the earlier unlock.
    button->RemoveAllListeners();
    // An empty function is not added, since calling an empty std::function throws.
    if (act) button->AddListener(std::move(act));
    // The handler is captured as a Ref, so a press after it is destroyed does nothing. The price
    // is captured by value and stays that of this opening.
    button->AddListener([self = Ref<InGameUIHandler>(this), unlockPrice] {
        InGameUIHandler* ui = self.get();
        if (!ui) return;
        ui->OnUnlockerClicked(unlockPrice);
        // One opening sells one unlock: a second press would unlock again and pay again.
        SetInteractable(ui->buttonUnlock, false);
    });
}

void InGameUIHandler::RefreshUnlockButton() {
    // Only ever disables: money earned after the panel opened does not enable it, but money spent
    // elsewhere (both panels may be open) must not let it buy what the wallet no longer covers.
    Button* button = buttonUnlock.get();
    // Opened at price 500 with a balance of 600, the button is on; spending 200 elsewhere leaves
    // 400 and turns it off. Earning back to 700 leaves it off until ShowUnlockDataUI runs again.
    if (button && button->interactable && Balance() < unlockPrice_) button->interactable = false;
}

void InGameUIHandler::OnUnlockerClicked(int pr) {
    PlayClick();
    if (MoneyHandler* wallet = MoneyHandler::Instance()) wallet->MoneySpend(pr);
}

void InGameUIHandler::OnClickedObject(GameObject* obj) {
    if (!obj) return;
    // Closing comes before OnClick because the tapped object may open a panel in its answer; in
    // the reverse order that panel would be shut at once. Objects on the panels' layer skip the
    // closing, so pressing a panel does not dismiss it.
    if (obj->layer != nLayerWorldSpaceCanvas) {
        if (GameObject* unlockPanel = uiUnlockerTransform.get()) unlockPanel->SetActive(false);
        if (GameObject* stationPanel = uiTransform.get()) stationPanel->SetActive(false);
    }
    if (IClickable* clickable = obj->GetComponent<IClickable>()) clickable->OnClick();
}

// An active panel counts as busy, so the message goes to the first inactive one in list order.
// When all of them are active the message is dropped, not queued.
void InGameUIHandler::NotificationCalled(const std::string& message) {
    for (const Ref<UpgradeNotifyPanel>& panel : panels) {
        UpgradeNotifyPanel* p = panel.get();
        if (!p || p->gameObject().activeSelf()) continue;
        p->gameObject().SetActive(true);
        p->GetNotifyPanel(message);
        return;
    }
}

// The scene file binds the button through the operation name "BuyButton", so renaming it breaks
// that binding. RegisterPanelTypes holds the same list and has to change with this one.
void InGameUIHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<InGameUIHandler>("InGameUIHandler")
        .Field("panels", &InGameUIHandler::panels)
        .Field("uiTransform", &InGameUIHandler::uiTransform)
        .Field("price", &InGameUIHandler::price)
        .Field("ContentName", &InGameUIHandler::ContentName)
        .Field("LevelText", &InGameUIHandler::LevelText)
        .Field("stars", &InGameUIHandler::stars)
        .Field("revenueText", &InGameUIHandler::revenueText)
        .Field("workTime", &InGameUIHandler::workTime)
        .Field("processSlider", &InGameUIHandler::processSlider)
        .Field("buyButton", &InGameUIHandler::buyButton)
        .Field("uiUnlockerTransform", &InGameUIHandler::uiUnlockerTransform)
        .Field("priceUnlock", &InGameUIHandler::priceUnlock)
        .Field("buttonUnlock", &InGameUIHandler::buttonUnlock)
        .Operation("BuyButton", &InGameUIHandler::BuyButton);
}

}  // namespace fizz
