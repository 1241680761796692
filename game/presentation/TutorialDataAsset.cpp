// A designer asset naming one tutorial step.
#include "game/presentation/TutorialDataAsset.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/TutorialManager.h"

namespace fizz {

// Forwards the step number stored in the asset to the scene's manager, which shows it after a
// short delay, and only if it directly follows the last step shown.
void TutorialDataAsset::TutorialCall() const {
    if (TutorialManager* manager = TutorialManager::Instance()) manager->StartTutorial(TutorialIndex);
}

void TutorialDataAsset::Register(TypeRegistry& registry) {
    registry.Asset<TutorialDataAsset>("TutorialDataAsset")
        .Field("TutorialIndex", &TutorialDataAsset::TutorialIndex);
}

}  // namespace fizz
