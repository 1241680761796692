// The play screen's progress bars: where they go at the level events, the level progress slider.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class UIPlayMenu : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Ref<Transform> ProgressStartPos;
    Ref<Transform> CoinStartPos;
    Ref<GameObject> miniGameTapTap;
    Ref<GameObject> progressBar;
    Ref<GameObject> coinBar;
    Ref<GameObject> CompletedPanel;
    Ref<Slider> sliderLevelProgress;
    Ref<Slider> sliderBaleProgress;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PrepareLevel();
    void LevelCompleted();
    void LevelFailed();
    void MiniGame() {}
    void LevelProgressValueChanged(float fMin, float fMax, float fVal);
    void MoveBack(const Ref<GameObject>& bar, const Ref<Transform>& anchor);
    void HideBale();

    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
