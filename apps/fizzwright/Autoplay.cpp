// The bot's steps: moving on (bot/MoveOn), the unlock moves (bot/UnlockMoves), then the station upgrades. Taps reach
// the controller as the tap detector hands them on (so the panel closes and reopens as for a
// finger), and the buy goes through the button widget, so a button the panel has disabled stops
// the bot as it stops a player.
#include "Autoplay.h"

#include <cstdint>

#include "BotTap.h"
#include "apps/fizzwright/bot/MoveOn.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/simulation/ManagerHolder.h"

namespace fizz {

namespace {

// The cheapest controller whose arrow shows, first in order on a tie. The registry lists the
// enabled controllers, so no scan of the whole scene is needed.
ButtonBaseClass* ControllerToBuy(Runtime& runtime) {
    const ManagerHolder* registry = runtime.FindInstance<ManagerHolder>();
    if (!registry) return nullptr;
    ButtonBaseClass* best = nullptr;
    for (const Ref<ButtonBaseClass>& ref : registry->currentProcessableUpgraders) {
        ButtonBaseClass* c = ref.get();
        const GameObject* arrow = c ? c->arrowUpIcon.get() : nullptr;
        if (!arrow || !arrow->activeInHierarchy()) continue;
        if (!best || c->GetPrice() < best->GetPrice()) best = c;
    }
    return best;
}

}  // namespace

void Autoplay::Frame(Runtime& runtime) {
    shop_.Frame(runtime);
    if (wait_ > 0) {
        --wait_;
        return;
    }
    wait_ = kFramesBetweenSteps;
    if (!runtime.activeScene()) return;
    // A finished restaurant with a next one: moving on (and saving up for it) comes before upgrades.
    if (moveOn_.Step(runtime)) return;
    InGameUIHandler* ui = runtime.FindInstance<InGameUIHandler>();
    if (ButtonBaseClass* controller = opened_.get()) {
        opened_ = nullptr;
        Button* buy = ui ? ui->buyButton.get() : nullptr;
        // Only when the panel still shows this controller's track.
        if (buy && ui->data && ui->data == controller->processableData) buy->Press();
        return;
    }
    ButtonBaseClass* controller = ControllerToBuy(runtime);
    if (unlocks_.Step(runtime, controller ? controller->GetPrice() : INT64_MAX)) return;
    if (controller) {
        bot::Tap(runtime, ui, controller->gameObject());
        opened_ = controller;
    }
}

}  // namespace fizz
