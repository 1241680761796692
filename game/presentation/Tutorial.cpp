// Showing a tutorial step and revealing it again at scene start.
#include "game/presentation/Tutorial.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/progression/OnChangeAction.h"

namespace fizz {

namespace {

void Reveal(const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& object : objects) {
        if (object) object->SetActive(true);
    }
}

}  // namespace

// The actions run first, before any of this step's objects are activated. Null entries in the
// three lists are skipped.
void Tutorial::TutorialIn() {
    for (OnChangeAction* action : onChangeActions) {
        if (action) action->OnActionChanged();
    }
    Reveal(TutorialObjects);
    // This type is registered as a plain struct, not a behaviour, so it asks for the current
    // runtime itself. Without one the objects still appear, only unanimated.
    Runtime* runtime = Runtime::Current();
    for (const TutorialObjectsToAnimate& entry : animateObjects) {
        GameObject* object = entry.objectToAnimate.get();
        if (!object) continue;
        object->SetActive(true);
        if (runtime) runtime->tweens().Scale(object->transform(), entry.animateScale, kPopInSeconds);
    }
}

// Repeats only the plain reveal: the actions are not run again, and animateObjects are neither
// activated nor scaled.
void Tutorial::Load() { Reveal(TutorialObjects); }

void Tutorial::Register(TypeRegistry& registry) {
    registry.Struct<Tutorial>("Tutorial")
        .Field("onChangeActions", &Tutorial::onChangeActions)
        .Field("TutorialObjects", &Tutorial::TutorialObjects)
        .Field("animateObjects", &Tutorial::animateObjects);
}

}  // namespace fizz
