// The scene's tutorial steps, their requests and their saved progress.
#include "game/presentation/TutorialManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/DeveloperKeys.h"
#include "game/core/SceneKeys.h"

namespace fizz {

TutorialManager* TutorialManager::Instance() { return SingleInstance<TutorialManager>(); }

std::string TutorialManager::ProgressKey() const { return SceneKey(tutorialProgressKey); }

void TutorialManager::Start() {
    PrefsStore& prefs = runtime().prefs();
    const std::string key = ProgressKey();
    currentTutorialIndex = prefs.HasKey(key) ? prefs.GetInt(key, -1) : -1;
    if (currentTutorialIndex < -1) {
        // Nothing the game writes is below -1 (absent means none shown, a shown step saves its
        // number), so this is damage. Read as none shown, the steps come again from the first: at
        // worst one is shown twice, and nothing the player has not reached is revealed, as it would
        // be if it were read as any later step. The value stays until the first step shown.
        runtime().console().Log(
            fmt::format("TutorialManager: saved progress {} under {} is not a step; starting with none shown",
                        currentTutorialIndex, key));
        currentTutorialIndex = -1;
    }
    // A step list shortened after progress was saved: only the steps that exist are revealed.
    const int last = std::min(currentTutorialIndex, static_cast<int>(tutorials.size()) - 1);
    for (int i = 0; i <= last; ++i) tutorials[static_cast<size_t>(i)].Load();
}

void TutorialManager::Update() {
    if (DeveloperKeyDown(runtime(), Key::D)) {
        StartTutorial(tutorialIndexx);
        ++tutorialIndexx;
    }
}

void TutorialManager::StartTutorial(int index) {
    if (tutorials.empty()) return;
    runtime()
        .tweens()
        .DelayedCall(
            kShowDelaySeconds, [this, index] { ShowTutorial(index); }, true)
        .SetLink(*this);
}

void TutorialManager::ShowTutorial(int index) {
    // Compared as index - 1: a saved progress may be as large as the integer goes.
    if (index < 0 || index >= static_cast<int>(tutorials.size()) || index - 1 != currentTutorialIndex) return;
    currentTutorialIndex = index;
    runtime().prefs().SetInt(ProgressKey(), index);
    tutorials[static_cast<size_t>(index)].TutorialIn();
}

void TutorialManager::Register(TypeRegistry& registry) {
    registry.Behaviour<TutorialManager>("TutorialManager").Field("tutorials", &TutorialManager::tutorials);
}

}  // namespace fizz
