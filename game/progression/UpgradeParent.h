// The upgrade shop: its offers in display order, the screen it opens, and the arrow that shows
// while the wallet covers an offer still on sale.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;
class UpgradePanel;

// Follows the wallet while its own object is enabled; the screen (panelGo) opens and closes on
// its own, so the arrow also works with the screen closed.
class UpgradeParent : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kOpenSeconds = 0.1f;
    static constexpr int kAffordableTutorial = 1;
    static constexpr int kShopTutorial = 2;

    std::vector<Ref<UpgradePanel>> panelz;
    Ref<GameObject> uparrow;
    Ref<GameObject> panelGo;

    // Hides the offers bought in this restaurant; offers not listed are left alone.
    void InitUpgraders();
    void OpenUpgradeScreen();
    // The arrow, and tutorial step 1 while some offer on sale is affordable.
    void isBuyable();
    void CallTutorial();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Subscriptions subscriptions_;
};

}  // namespace fizz
