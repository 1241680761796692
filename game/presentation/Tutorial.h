// One tutorial step: the change actions it runs, the objects it reveals and the objects it pops
// in. A plain record kept in the manager's list.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/presentation/TutorialObjectsToAnimate.h"

namespace fizz {

class OnChangeAction;
class TypeRegistry;

struct Tutorial {
    static void Register(TypeRegistry& registry);

    std::vector<OnChangeAction*> onChangeActions;
    // Revealed when the step is shown and again each time the scene starts with it shown.
    std::vector<Ref<GameObject>> TutorialObjects;
    std::vector<TutorialObjectsToAnimate> animateObjects;

    static constexpr float kPopInSeconds = 0.3f;

    // Shows the step: its actions, then its objects, then the pop-ins.
    void TutorialIn();
    // Reveals the step's objects again at scene start; actions and pop-ins are not repeated.
    void Load();
};

}  // namespace fizz
