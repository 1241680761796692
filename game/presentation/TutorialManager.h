// The scene's tutorial: its ordered steps, the requests for them, the progress saved per scene
// and the steps' objects revealed again when the scene starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/presentation/Tutorial.h"

namespace fizz {

class TypeRegistry;

class TutorialManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static TutorialManager* Instance();

    static constexpr const char* tutorialProgressKey = "TutorialProgress";
    // Real time, so a request also goes through while an advertisement holds the time scale at 0.
    static constexpr float kShowDelaySeconds = 0.1f;

    std::vector<Tutorial> tutorials;
    int currentTutorialIndex = -1;  // the last step shown in this scene
    int tutorialIndexx = 0;         // the next step the developer key asks for

    // Asks for step `index`. It is judged when the delayed show runs, not now: only the step
    // right after the last one shown goes through, every other request is dropped.
    void StartTutorial(int index);

    std::string ProgressKey() const;

protected:
    void Start() override;
    void Update() override;

private:
    void ShowTutorial(int index);
};

}  // namespace fizz
