// Every move goes through what a player touches: the opening panel's button widget, a tap on a
// box or a marker as the tap detector hands it on, and the unlock panel's button, so a disabled
// button or a hidden marker stops the bot as it stops a player.
#include "apps/fizzwright/bot/UnlockMoves.h"

#include "apps/fizzwright/BotTap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/progression/BoxUnlocker.h"
#include "game/progression/GroundUnlocker.h"
#include "game/progression/UIUnlocker.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {

namespace {

// The first button that can be pressed in the subtree of `root`, depth first.
Button* PressableButton(GameObject& root) {
    if (!root.activeInHierarchy()) return nullptr;
    if (Button* b = root.GetComponent<Button>(); b && b->CanBePressed()) return b;
    for (Transform* child : root.transform().children())
        if (Button* b = PressableButton(child->gameObject())) return b;
    return nullptr;
}

}  // namespace

bool UnlockMoves::Step(Runtime& runtime, int64_t cheapestUpgrade) {
    InGameUIHandler* ui = runtime.FindInstance<InGameUIHandler>();
    if (GroundUnlocker* marker = opened_.get()) {
        opened_ = nullptr;
        Button* unlock = ui ? ui->buttonUnlock.get() : nullptr;
        const GameObject* panel = ui ? ui->uiUnlockerTransform.get() : nullptr;
        // Only while the panel still shows, opened on this marker.
        if (unlock && panel && panel->activeInHierarchy() && marker->gameObject().activeInHierarchy()) unlock->Press();
        return true;
    }
    UnlockerHandler* handler = runtime.FindInstance<UnlockerHandler>();
    if (!handler) return false;
    const MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>();
    const int64_t money = wallet ? wallet->Money() : 0;
    GroundUnlocker* best = nullptr;
    for (const Ref<UnlockerBaseClass>& ref : handler->unlockers) {
        UnlockerBaseClass* u = ref.get();
        if (!u || !u->gameObject().activeInHierarchy()) continue;
        if (auto* opening = dynamic_cast<UIUnlocker*>(u)) {
            GameObject* panel = opening->uiPanel.get();
            if (Button* open = panel ? PressableButton(*panel) : nullptr) {
                open->Press();
                return true;
            }
        } else if (dynamic_cast<BoxUnlocker*>(u)) {
            bot::Tap(runtime, ui, u->gameObject());
            return true;
        } else if (auto* marker = dynamic_cast<GroundUnlocker*>(u)) {
            if (marker->price <= money && (!best || marker->price < best->price)) best = marker;
        }
    }
    if (!best || best->price > cheapestUpgrade) return false;
    bot::Tap(runtime, ui, best->gameObject());
    opened_ = best;
    return true;
}

}  // namespace fizz
