// simulate --autoplay's shop and boost moves: it buys an affordable shop offer through the offer's
// button and takes each boost's free first use; with --ads watch or skip, the ad bot asks through
// these moves for the rich visitor's gift, an idle boost or an offer out of reach.
#pragma once

#include "engine/core/Object.h"

namespace fizz {

class Runtime;
class UpgradeParent;
class MonetizationManager;

class ShopMoves {
public:
    // Between opening the shop and pressing an offer's button, as a quick player would.
    static constexpr int kFramesBetweenSteps = 15;

    // Called once after every frame of the run, by the autoplay bot.
    void Frame(Runtime& runtime);

    // A rewarded request as a player makes it, through the feature's own button: the rich
    // visitor's offer while a visitor stands there, else a boost that is not running, else a
    // shop offer the wallet does not cover. False when there is nothing to ask for.
    static bool RequestRewarded(Runtime& runtime, bool includeSlow);
    // True while a rich visitor can be tapped (the ad bot asks for it without waiting).
    static bool VisitorWaiting(Runtime& runtime);

private:
    bool BuyAffordableOffer(Runtime& runtime);
    static bool TakeFreeBoosts(Runtime& runtime);

    Ref<UpgradeParent> opened_;  // the shop opened, its offer waiting for the press
    int wait_ = 0;
};

}  // namespace fizz
