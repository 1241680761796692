// simulate --autoplay's shop and boost moves: it buys an affordable shop offer through the offer's
// button and takes each boost's free first use; with --ads watch or skip, the ad bot asks through
// these moves for the rich visitor's gift, an idle boost or an offer out of reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace fizz {

class GameObject;
class Runtime;
class UpgradeParent;
class MonetizationManager;
class TimedRWBaseClass;

class ShopMoves {
public:
    // Between opening the shop and pressing an offer's button, as a quick player would.
    static constexpr int kFramesBetweenSteps = 15;

    // Called once after every frame of the run, by the autoplay bot.
    void Frame(Runtime& runtime);

    // Rewarded requests as a player makes them, through the feature's own button; false when
    // there is nothing to ask for. The rich visitor's offer (tapping the visitor first) while a
    // visitor stands there:
    static bool AskForVisitor(Runtime& runtime);
    // else the ad button of a boost that is not running, else that of a shop offer the wallet
    // does not cover:
    static bool AskForBoostOrOffer(Runtime& runtime);
    // True while a rich visitor can be tapped (the ad bot asks for it without waiting).
    static bool VisitorWaiting(Runtime& runtime);

private:
    bool BuyAffordableOffer(Runtime& runtime);
    bool TakeFreeBoosts(Runtime& runtime);
    // Walks on over the scene for at most `objects` objects (a new scene starts the walk).
    void FindBoosts(Runtime& runtime, size_t objects);
    static constexpr size_t kObjectsPerFrame = 500;

    Ref<UpgradeParent> opened_;  // the shop opened, its offer waiting for the press
    // The scene's boosts, active or not, in file order: they are scene objects, so they are
    // looked up once a scene comes in instead of walking the whole scene at every step.
    std::vector<Ref<TimedRWBaseClass>> boosts_;
    std::vector<Ref<GameObject>> toVisit_;  // the walk's objects still to look at, the next last
    uint64_t boostsOfScene_ = UINT64_MAX;  // Runtime::scenesSwappedIn when boosts_ was filled
    int wait_ = 0;
};

}  // namespace fizz
