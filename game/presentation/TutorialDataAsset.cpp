// A designer asset naming one tutorial step.
#include "game/presentation/TutorialDataAsset.h"

#include "game/presentation/TutorialManager.h"

namespace fizz {

void TutorialDataAsset::TutorialCall() const {
    if (TutorialManager* manager = TutorialManager::Instance()) manager->StartTutorial(TutorialIndex);
}

}  // namespace fizz
