// The ground marker's price, its affordability icon and its opening of the unlock panel.
#include "game/progression/GroundUnlocker.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/UtilMath.h"
#include "game/presentation/InGameUIHandler.h"

namespace fizz {

// Shows a ground marker's price, keeps its affordability icon in step with the balance and turns a
// tap into an offer to unlock. The label is written once at start, while the icon is checked on
// enabling and at each money event until the marker is disabled. A tap only opens the panel with
// the price and a callback; the unlock itself waits for that callback.
void GroundUnlocker::Start() {
    if (Label* text = priceText.get()) text->text = UtilMath::ConvertToKFormat(static_cast<int64_t>(price));
}

void GroundUnlocker::OnEnable() {
    // Money events are not heard while disabled, so the icon is brought up to date before
    // listening again.
    IsAbleToBuy();
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyChanged, this, &GroundUnlocker::IsAbleToBuy);
}

void GroundUnlocker::OnDisable() { subscriptions_.Clear(); }

void GroundUnlocker::IsAbleToBuy() {
    GameObject* icon = buyableIcon.get();
    MoneyHandler* wallet = MoneyHandler::Instance();
    // A balance equal to the price is enough: at a price of 100 the icon shows from 100 on.
    // Without a wallet the icon keeps its last state.
    if (icon && wallet) icon->SetActive(wallet->Money() >= price);
}

void GroundUnlocker::OnClick() {
    // A hidden marker (a tap raycast before it was bought in the same frame) sells nothing.
    if (gameObject().activeInHierarchy()) ShowUi();
}

void GroundUnlocker::ShowUi() {
    InGameUIHandler* ui = InGameUIHandler::Instance();
    if (!ui) return;
    ui->ShowUnlockDataUI(
        price,
        [self = Ref<GroundUnlocker>(this)] {
            // The panel may call this long after the tap, so the marker is held by reference and
            // looked up again; if it is gone, nothing is unlocked.
            if (GroundUnlocker* marker = self.get()) marker->Unlock();
        },
        transform());
}

void GroundUnlocker::Register(TypeRegistry& registry) {
    registry.Behaviour<GroundUnlocker>("GroundUnlocker")
        .Inherits<UnlockerBaseClass>()
        .Field("price", &GroundUnlocker::price)
        .Field("buyableIcon", &GroundUnlocker::buyableIcon)
        .Field("priceText", &GroundUnlocker::priceText)
        .Operation("UnlockCallBack", &GroundUnlocker::UnlockCallBack);
}

}  // namespace fizz
