// The rich visitor: a visit every 50 seconds of game time at a free monetization anchor, a stay
// of 20 seconds of real time, and the cash gift a rewarded ad pays, three times the current
// station upgrade prices and never under 124.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/routines/Routine.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class MonetizationManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static MonetizationManager* Instance();

    static constexpr float TimetoShow = 50.0f;   // game seconds between visits
    static constexpr float kStaySeconds = 20.0f;  // real seconds a visitor stays
    static constexpr float kGiftFactor = 3.0f;
    static constexpr float kMinimumGift = 124.0f;
    static constexpr float kCreditDelaySeconds = 0.3f;  // real time
    // The coin fly: offsets around the screen centre, the pop, and the flight to the wallet icon.
    static constexpr float kCoinOffset = 100.0f;
    static constexpr float kCoinPopSeconds = 0.5f;
    static constexpr float kCoinFlyMinSeconds = 0.3f;
    static constexpr float kCoinFlyMaxSeconds = 0.4f;
    static constexpr float kCoinDelayMinSeconds = 0.4f;
    static constexpr float kCoinDelayMaxSeconds = 0.7f;

    float timer = 0.0f;
    Ref<GameObject> richManOBJ;
    float moneyAmount = 0.0f;
    Ref<Label> moneyText;
    std::vector<Ref<Transform>> coins;
    Ref<Transform> coinIconTransform;
    Ref<GameObject> rwpanel;
    RoutineHandle showRoutine;

    // The offer panel's watch button: straight to the mediation link, no check, no notice.
    void WatchAdd();
    void OnRWGoldManCallBack();
    // The gift for the current prices, and its text on the panel.
    void ComputeGift();
    bool Visiting() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Update() override;
    void BeginVisit();
    Routine ShowRichMan(Ref<GameObject> visitor);
    void CoinFly();
    void Credit();

    Subscriptions subscriptions_;
};

}  // namespace fizz
