// One offer of the upgrade shop: its designer content (UpgradePanelData), its labels, its buy
// button, and its purchase with money or by a rewarded ad, remembered per restaurant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class OnChangeAction;
class TypeRegistry;

struct UpgradePanelData {
    static void Register(TypeRegistry& registry);

    std::vector<OnChangeAction*> buttonActions;  // run in list order when the offer is bought
    std::string Title;
    std::string Description;
    int64_t Price = 0;
    std::string rendr;  // the icon's sprite name
};

class UpgradePanel : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Ref<Button> buyButton;  // enabled only while the wallet covers the price
    Ref<Label> description;
    Ref<Label> title;
    Ref<Label> priceText;
    Ref<Image> icon;
    // The purchase key's prefix; the scene number is appended. Each offer needs its own.
    std::string playerPrefky;
    UpgradePanelData panelData;

    int64_t Price() const { return panelData.Price; }
    // playerPrefky followed by the active scene's number.
    std::string PurchaseKey() const;
    bool IsBought() const;

    // Hides the offer when it was bought in this restaurant.
    void InitData();
    // Buy with money: the listener of the first button on the offer, added when it is created.
    void Action();
    // Buy by rewarded ad; the ad layer runs ActionReward on completion.
    void ShowRewarded();
    void ActionReward();
    void OnMoneyChanged();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Runs the actions once: a second press in the same frame, or a reward kept by the ad layer
    // from an earlier request, finds the offer already granted and does nothing.
    bool BeginGrant();
    void FinishGrant();

    Subscriptions subscriptions_;
    bool granted_ = false;
};

}  // namespace fizz
