// The bot's shop, boost and rich-visitor moves. Every purchase goes through a button widget, so a
// button the game has disabled or hidden stops the bot as it stops a player.
#include "apps/fizzwright/bot/ShopMoves.h"

#include "apps/fizzwright/BotTap.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/widgets/Widgets.h"
#include "game/boosts/MonetizationManager.h"
#include "game/boosts/TimedRWBaseClass.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/progression/UpgradePanel.h"
#include "game/progression/UpgradeParent.h"

namespace fizz {

namespace {

bool Pressable(const Button* b) { return b && b->CanBePressed(); }

// The cheapest offer on sale that the wallet covers, first in order on a tie.
UpgradePanel* CheapestAffordable(const UpgradeParent& shop, int64_t money) {
    UpgradePanel* best = nullptr;
    for (const Ref<UpgradePanel>& ref : shop.panelz) {
        UpgradePanel* p = ref.get();
        if (!p || !p->gameObject().activeSelf() || p->Price() > money) continue;
        if (!best || p->Price() < best->Price()) best = p;
    }
    return best;
}

// The first button under `root` whose scene file binds it to `target` (the offer's ad button, the
// rich visitor's watch button): the bot presses what the player would.
Button* ButtonBoundTo(const GameObject& root, const Object* target) {
    for (Button* b : root.GetComponentsInChildren<Button>()) {
        for (const BoundOperation& op : b->onClick) {
            if (op.target.get() == target) return b;
        }
    }
    return nullptr;
}

}  // namespace

void ShopMoves::Frame(Runtime& runtime) {
    // Looked up a share of the scene a frame from its first frame on, not at the bot's first step
    // in it: that step is the restaurant's opening press, whose frame is already the costliest of
    // the scene, and a walk over the whole scene in one frame would make another.
    if (runtime.activeScene()) FindBoosts(runtime, kObjectsPerFrame);
    if (wait_ > 0) {
        --wait_;
        return;
    }
    wait_ = kFramesBetweenSteps;
    if (!runtime.activeScene()) return;
    if (TakeFreeBoosts(runtime)) return;
    BuyAffordableOffer(runtime);
}

void ShopMoves::FindBoosts(Runtime& runtime, size_t objects) {
    if (boostsOfScene_ != runtime.scenesSwappedIn()) {
        boostsOfScene_ = runtime.scenesSwappedIn();
        boosts_.clear();
        toVisit_.clear();
        const std::vector<GameObject*>& roots = runtime.activeScene()->roots();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) toVisit_.emplace_back(*it);
    }
    // Parents before children, in file order, inactive ones too: as FindObjectsOfType lists them.
    for (; objects > 0 && !toVisit_.empty(); --objects) {
        GameObject* o = toVisit_.back().get();
        toVisit_.pop_back();
        if (!o) continue;
        for (const auto& b : o->behaviours()) {
            if (auto* boost = dynamic_cast<TimedRWBaseClass*>(b.get()); boost && boost->IsAlive())
                boosts_.emplace_back(boost);
        }
        const std::vector<Transform*>& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) toVisit_.emplace_back(&(*it)->gameObject());
        // The shop too, in the frame the walk ends: a manager's first look-up walks the scene.
        if (toVisit_.empty()) runtime.FindInstance<UpgradeParent>();
    }
}

bool ShopMoves::TakeFreeBoosts(Runtime& runtime) {
    FindBoosts(runtime, SIZE_MAX);  // the rest of the walk, if a step comes before its end
    for (const Ref<TimedRWBaseClass>& ref : boosts_) {
        TimedRWBaseClass* boost = ref.get();
        if (!boost || !boost->gameObject().activeInHierarchy()) continue;
        Button* free = boost->freeButton.get();
        if (Pressable(free) && free->Press()) return true;
    }
    return false;
}

bool ShopMoves::BuyAffordableOffer(Runtime& runtime) {
    const MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>();
    if (!wallet) return false;
    if (UpgradeParent* shop = opened_.get()) {
        opened_ = nullptr;
        UpgradePanel* offer = CheapestAffordable(*shop, wallet->Money());
        Button* buy = offer ? offer->buyButton.get() : nullptr;
        const bool bought = Pressable(buy) && buy->Press();
        // Closed again, as the screen's close button does.
        if (GameObject* screen = shop->panelGo.get()) screen->SetActive(false);
        return bought;
    }
    UpgradeParent* shop = runtime.FindInstance<UpgradeParent>();
    // Like a player, it opens the shop when its arrow says an offer is in reach.
    const GameObject* arrow = shop ? shop->uparrow.get() : nullptr;
    if (!arrow || !arrow->activeInHierarchy()) return false;
    shop->OpenUpgradeScreen();
    opened_ = shop;
    return false;
}

bool ShopMoves::VisitorWaiting(Runtime& runtime) {
    const MonetizationManager* rich = runtime.FindInstance<MonetizationManager>();
    const GameObject* visitor = rich ? rich->richManOBJ.get() : nullptr;
    return visitor && visitor->activeInHierarchy();
}

bool ShopMoves::AskForVisitor(Runtime& runtime) {
    if (!runtime.activeScene()) return false;
    MonetizationManager* rich = runtime.FindInstance<MonetizationManager>();
    GameObject* visitor = rich ? rich->richManOBJ.get() : nullptr;
    GameObject* panel = rich ? rich->rwpanel.get() : nullptr;
    if (!visitor || !visitor->activeInHierarchy() || !panel) return false;
    if (!panel->activeInHierarchy()) bot::Tap(runtime, runtime.FindInstance<InGameUIHandler>(), *visitor);
    Button* watch = panel->activeInHierarchy() ? ButtonBoundTo(*panel, rich) : nullptr;
    return Pressable(watch) && watch->Press();
}

bool ShopMoves::AskForBoostOrOffer(Runtime& runtime) {
    if (!runtime.activeScene()) return false;
    for (TimedRWBaseClass* boost : runtime.activeScene()->FindObjectsOfType<TimedRWBaseClass>()) {
        Button* ad = boost->adButton.get();
        if (!boost->IsRunning() && Pressable(ad) && ad->Press()) return true;
    }
    const MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>();
    if (UpgradeParent* shop = runtime.FindInstance<UpgradeParent>(); shop && wallet) {
        for (const Ref<UpgradePanel>& ref : shop->panelz) {
            UpgradePanel* offer = ref.get();
            if (!offer || !offer->gameObject().activeSelf() || offer->Price() <= wallet->Money()) continue;
            // The offers' buttons are on the shop screen: open it, ask, close it.
            GameObject* screen = shop->panelGo.get();
            const bool wasOpen = screen && screen->activeSelf();
            if (screen && !wasOpen) screen->SetActive(true);
            Button* ad = ButtonBoundTo(offer->gameObject(), offer);
            const bool asked = Pressable(ad) && ad->Press();
            if (screen && !wasOpen) screen->SetActive(false);
            if (asked) return true;
        }
    }
    return false;
}

}  // namespace fizz
