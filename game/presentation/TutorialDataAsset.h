// A designer asset naming one tutorial step, listed in the level milestones of a station
// upgrade controller.
#pragma once

#include "engine/core/Asset.h"

namespace fizz {

class TypeRegistry;

class TutorialDataAsset : public Asset {
public:
    static void Register(TypeRegistry& registry);

    int TutorialIndex = 0;

    // Requests the step from the scene's tutorial manager; nothing when the scene has none.
    void TutorialCall() const;
};

}  // namespace fizz
