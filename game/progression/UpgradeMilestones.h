// The milestone rows of a station upgrade controller: what runs when its track reaches a level
// or earns a star.
#pragma once

#include <cstdint>
#include <vector>

namespace fizz {

class OnChangeAction;
class TutorialDataAsset;
class TypeRegistry;

struct OnLevelChangeActions {
    static void Register(TypeRegistry& registry);

    int32_t LevelIndexToAct = 0;
    std::vector<OnChangeAction*> Actions;
    std::vector<TutorialDataAsset*> Tutorials;
};

struct OnStarChangedActions {
    static void Register(TypeRegistry& registry);

    int32_t StarIndexToAct = 0;
    std::vector<OnChangeAction*> Actions;
};

}  // namespace fizz
