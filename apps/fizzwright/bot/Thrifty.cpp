// The thrifty bot's choice and its two steps. The offer is chosen again at every step, so a new
// pad or marker that is worth more per coin takes over the saving at once.
#include "apps/fizzwright/bot/Thrifty.h"

#include "apps/fizzwright/BotTap.h"
#include "apps/fizzwright/bot/MoveOn.h"
#include "apps/fizzwright/bot/Offers.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/progression/ButtonBaseClass.h"

namespace fizz {

namespace {

// The most revenue per coin among the priced offers (the free ones are the unlock moves'); the
// cheaper on a tie.
const bot::Offer* BestValue(const std::vector<bot::Offer>& offers) {
    const bot::Offer* best = nullptr;
    double bestValue = -1.0;
    for (const bot::Offer& o : offers) {
        if (o.kind == bot::Offer::Kind::MoveOn || o.price <= 0) continue;  // the other steps' own
        const double value = o.gain / static_cast<double>(o.price);
        if (!best || value > bestValue || (value == bestValue && o.price < best->price)) {
            best = &o;
            bestValue = value;
        }
    }
    return best;
}

}  // namespace

void Thrifty::Frame(Runtime& runtime) {
    if (wait_ > 0) {
        --wait_;
        return;
    }
    wait_ = kFramesBetweenSteps;
    if (!runtime.activeScene()) return;
    // Like the greedy bot: a finished restaurant with a next one saves up for moving on, and the
    // free moves (the opening panel, boxes) come first; markers it buys itself (-1: none there).
    if (pending_ == Pending::None && (moveOn_.Step(runtime) || unlocks_.Step(runtime, -1))) return;
    InGameUIHandler* ui = runtime.FindInstance<InGameUIHandler>();
    if (pending_ != Pending::None) {
        const Pending pending = pending_;
        pending_ = Pending::None;
        GameObject* target = target_.get();
        target_ = nullptr;
        if (!ui || !target) return;
        if (pending == Pending::Upgrade) {
            const ButtonBaseClass* controller = target->GetComponent<ButtonBaseClass>();
            Button* buy = ui->buyButton.get();
            // Only when the panel still shows this controller's track, as a player would check.
            if (buy && controller && ui->data && ui->data == controller->processableData) buy->Press();
        } else if (Button* unlock = ui->buttonUnlock.get()) {
            unlock->Press();
        }
        return;
    }
    const MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>();
    if (!wallet) return;
    const std::vector<bot::Offer> offers = bot::CurrentOffers(runtime);
    const bot::Offer* best = BestValue(offers);
    if (!best || best->price > wallet->Money()) return;  // saving
    GameObject* target = best->kind == bot::Offer::Kind::Upgrade ? &best->controller->gameObject() : best->unlocker;
    bot::Tap(runtime, ui, *target);
    // A marker and a controller open a panel to press.
    pending_ = best->kind == bot::Offer::Kind::Upgrade ? Pending::Upgrade : Pending::Unlock;
    target_ = target;
}

}  // namespace fizz
