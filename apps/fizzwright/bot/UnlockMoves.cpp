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

void UnlockMoves::Classify(Runtime& runtime, const std::vector<Ref<UnlockerBaseClass>>& unlockers) {
    // A new scene may put another unlocker where an old one was: its list is classified anew.
    bool same = kindsOfRuntime_ == &runtime && kindsOfScene_ == runtime.scenesSwappedIn() &&
                kinds_.size() == unlockers.size();
    for (size_t i = 0; same && i < unlockers.size(); ++i) same = kinds_[i].unlocker == unlockers[i].get();
    if (same) return;
    kindsOfRuntime_ = &runtime;
    kindsOfScene_ = runtime.scenesSwappedIn();
    kinds_.clear();
    for (const Ref<UnlockerBaseClass>& ref : unlockers) {
        UnlockerBaseClass* u = ref.get();
        Kind kind = Kind::Other;
        if (dynamic_cast<UIUnlocker*>(u))
            kind = Kind::Opening;
        else if (dynamic_cast<BoxUnlocker*>(u))
            kind = Kind::Box;
        else if (dynamic_cast<GroundUnlocker*>(u))
            kind = Kind::Marker;
        kinds_.push_back({u, kind});
    }
}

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
    Classify(runtime, handler->unlockers);
    for (size_t i = 0; i < handler->unlockers.size(); ++i) {
        UnlockerBaseClass* u = handler->unlockers[i].get();
        if (!u || !u->gameObject().activeInHierarchy()) continue;
        switch (kinds_[i].kind) {
            case Kind::Opening: {
                GameObject* panel = static_cast<UIUnlocker*>(u)->uiPanel.get();
                if (Button* open = panel ? Button::FirstPressableUnder(*panel) : nullptr) {
                    open->Press();
                    return true;
                }
                break;
            }
            case Kind::Box:
                bot::Tap(runtime, ui, u->gameObject());
                return true;
            case Kind::Marker: {
                auto* marker = static_cast<GroundUnlocker*>(u);
                if (marker->price <= money && (!best || marker->price < best->price)) best = marker;
                break;
            }
            case Kind::Other:
                break;
        }
    }
    if (!best || best->price > cheapestUpgrade) return false;
    bot::Tap(runtime, ui, best->gameObject());
    opened_ = best;
    return true;
}

}  // namespace fizz
