// The franchise map of a restaurant: when it is finished (a number of level-end events), the
// move-on button opens the next restaurant once the wallet holds the price; the map button.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class SceneMapHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static SceneMapHandler* Instance();

    static constexpr const char* LevelEndTag = "CurrentFranchisHasEnded";
    static constexpr const char* ContentCountTag = "CurrentContentCount";
    static constexpr const char* sceneKey = "CurrentScene";
    static constexpr const char* kUpgradeText = "Upgrade";
    // Tutorial step asked for when moving on becomes affordable.
    static constexpr int kMoveOnTutorialStep = 4;
    static constexpr float kLevelUpDelay = 0.1f;
    static constexpr float kOpenPanelSeconds = 0.1f;

    Ref<Label> conditionTxt;
    Ref<Button> buttonUpgrade;
    Ref<Label> priceTxt;
    int32_t price = 0;
    bool hasEnded = false;
    int32_t sceneContentToFinish = 0;
    Ref<GameObject> upArrow;
    Ref<GameObject> openPanel;
    Ref<GameObject> coin;
    // The last restaurant of the list has no next one: moving on from it shows this notice
    // (that every restaurant of the chain is open) instead of loading a scene that is not there.
    Ref<GameObject> chainCompleteNotice;

    void OnLevelEnd();
    void OnMoneyChanged();
    // Moves on to the next restaurant (the move-on button). The price is a threshold, not spent.
    void LevelUp();
    void OpenPanel();

    // Whether a scene follows this one in the scene list.
    bool HasNextScene() const;
    // True from the press of the move-on button until the next scene comes in.
    bool IsMovingOn() const { return movingOn_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine LevelUpRoutine();
    void ShowPrice();

    Subscriptions subscriptions_;  // to the bus, while enabled
    int sceneLoadedListener_ = 0;
    bool movingOn_ = false;
};

// The map button's own component; the map panel opens through the button's bound operation.
class MapButtonHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
};

}  // namespace fizz
