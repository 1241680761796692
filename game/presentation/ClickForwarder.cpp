// Hands a tap on to the target's own IClickable.
#include "game/presentation/ClickForwarder.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void ClickForwarder::OnClick() {
    GameObject* object = target.get();
    if (!object || object == &gameObject()) return;  // a forwarder never answers itself in a loop
    if (IClickable* clickable = object->GetComponent<IClickable>()) clickable->OnClick();
}

void ClickForwarder::Register(TypeRegistry& registry) {
    registry.Behaviour<ClickForwarder>("ClickForwarder").Field("target", &ClickForwarder::target, FieldRule::Required);
}

}  // namespace fizz
