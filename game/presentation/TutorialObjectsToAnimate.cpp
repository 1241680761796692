// The scene-file name and fields of TutorialObjectsToAnimate.
#include "game/presentation/TutorialObjectsToAnimate.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

void TutorialObjectsToAnimate::Register(TypeRegistry& registry) {
    registry.Struct<TutorialObjectsToAnimate>("TutorialObjectsToAnimate")
        .Field("objectToAnimate", &TutorialObjectsToAnimate::objectToAnimate)
        .Field("animateScale", &TutorialObjectsToAnimate::animateScale);
}

}  // namespace fizz
