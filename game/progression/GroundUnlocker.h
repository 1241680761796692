// A price marker on the ground: tapped, it opens the unlock panel, whose button buys it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/IClickable.h"
#include "game/core/Subscriptions.h"
#include "game/progression/UnlockerBaseClass.h"

namespace fizz {

class TypeRegistry;

class GroundUnlocker : public UnlockerBaseClass, public IClickable {
public:
    static void Register(TypeRegistry& registry);

    int price = 0;
    Ref<GameObject> buyableIcon;  // shown while the price is affordable
    Ref<Label> priceText;

    void OnClick() override;
    // Opens the unlock panel on this marker; the panel's button unlocks it, then pays.
    void ShowUi();
    void UnlockCallBack() { Unlock(); }
    void IsAbleToBuy();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Subscriptions subscriptions_;  // while enabled
};

}  // namespace fizz
