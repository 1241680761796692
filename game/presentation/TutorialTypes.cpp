// Registers the tutorial's manager, step records and step asset with the scene-file loader.
#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/Tutorial.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/presentation/TutorialManager.h"
#include "game/presentation/TutorialObjectsToAnimate.h"
#include "game/progression/OnChangeAction.h"

namespace fizz {

// Describes the tutorial's records, manager and asset to the loader, field by field, so that scene
// files can fill them in. Held types come before their holders: the animated objects, then the
// steps, then the manager with its list.
void RegisterTutorialTypes(TypeRegistry& r) {
    r.Struct<TutorialObjectsToAnimate>("TutorialObjectsToAnimate")
        .Field("objectToAnimate", &TutorialObjectsToAnimate::objectToAnimate)
        .Field("animateScale", &TutorialObjectsToAnimate::animateScale);
    r.Struct<Tutorial>("Tutorial")
        .Field("onChangeActions", &Tutorial::onChangeActions)
        .Field("TutorialObjects", &Tutorial::TutorialObjects)
        .Field("animateObjects", &Tutorial::animateObjects);
    // Only the step list is set from a scene; the last step shown is read from the saved progress
    // in Start.
    r.Behaviour<TutorialManager>("TutorialManager").Field("tutorials", &TutorialManager::tutorials);
    r.Asset<TutorialDataAsset>("TutorialDataAsset").Field("TutorialIndex", &TutorialDataAsset::TutorialIndex);
}

}  // namespace fizz
