// The rich visitor's tap target: a tap opens its offer panel.
#include "game/boosts/MonetizationObject.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void MonetizationObject::OnClick() {
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void MonetizationObject::Register(TypeRegistry& registry) {
    registry.Behaviour<MonetizationObject>("MonetizationObject")
        .Field("panel", &MonetizationObject::panel)
        .Operation("OnClick", &MonetizationObject::OnClick);
}

}  // namespace fizz
