// The cash register's replay on every collection of money, and its developer key.
#include "game/presentation/CashRegisterAnimController.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/DeveloperKeys.h"
#include "game/core/EventManager.h"

namespace fizz {

// An object without an Animator costs one console line here; after that PlayOpenCloseAnim still
// resets the pose and skips only the animation.
void CashRegisterAnimController::Awake() {
    anim = gameObject().GetComponent<Animator>();
    if (!anim)
        runtime().console().Log(fmt::format(
            "CashRegisterAnimController on \"{}\": no Animator on the object; the register does not animate",
            gameObject().name));
}

void CashRegisterAnimController::OnEnable() {
    // The bus is looked up anew on each enable, so if none exists at that moment the register
    // stays silent until it is enabled again.
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnMoneyCollected, this, &CashRegisterAnimController::PlayOpenCloseAnim);
}

void CashRegisterAnimController::OnDisable() { subscriptions_.Clear(); }

void CashRegisterAnimController::Update() {
    if (DeveloperKeyDown(runtime(), Key::Y)) PlayOpenCloseAnim();
}

void CashRegisterAnimController::PlayOpenCloseAnim() {
    // The pose is written before Play so that a replay starting in the middle of the last one does
    // not begin from a half-moved register.
    transform().SetLocalEulerAngles(localRotStart);
    transform().SetLocalPosition(localStartPos);
    if (Animator* a = anim.get()) a->Play(kCashState);
}

// RegisterEffectsInputTypes lists the same name and fields, so a change to one list belongs in the
// other too.
void CashRegisterAnimController::Register(TypeRegistry& registry) {
    registry.Behaviour<CashRegisterAnimController>("CashRegisterAnimController")
        .Field("localRotStart", &CashRegisterAnimController::localRotStart)
        .Field("localStartPos", &CashRegisterAnimController::localStartPos);
}

}  // namespace fizz
