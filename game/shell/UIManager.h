// The shell's in-game and reward panels, the two cameras and the pack shop.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/Animator.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class LevelData;
class TypeRegistry;

class UIManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static UIManager* Instance();

    static constexpr float kNoThanksDelay = 1.0f;

    Ref<GameObject> ShopButton;
    Ref<GameObject> RewardPanel;
    Ref<GameObject> InGamePanel;
    std::vector<Ref<GameObject>> CarPack;
    Ref<GameObject> CarPackUI;
    Ref<GameObject> shopUI;
    Ref<GameObject> shopNewCarUI;
    Ref<GameObject> Garage;
    Ref<GameObject> ShopArea;
    std::vector<Ref<GameObject>> packUI;
    Ref<GameObject> ClaimNewCar;
    Ref<GameObject> NoThanksBTN;
    Ref<Animator> feedBackFail;

    void CloseShop();
    // Unlocks the next pack. Once the last pack of packUI is unlocked the highest pack stays there
    // (with a console line): a pack past the list has nothing to show.
    void GetNewCar();
    void NoThanks();
    void FailFeedBack();
    void Tap_To_Play() {}
    void GetNewCarRewarded() {}

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void PrepareLevel();
    void LevelCompleted();

    Subscriptions subscriptions_;  // to the bus, while enabled
};

// The level shell's counters through the game manager (GameManager.datas), or null.
LevelData* ShellLevelData();
void SetObjectActive(const Ref<GameObject>& object, bool active);

}  // namespace fizz
