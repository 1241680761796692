// The menu buttons (franchise, settings, shop) and their pop-up panels, and the menu groups that
// slide to their anchors at the level events.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class UIMainMenu : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kPopSeconds = 0.5f;

    Ref<Transform> storeGoTransform;
    Ref<Transform> settingGoTransform;
    Ref<GameObject> FrenchisePanel;
    Ref<GameObject> SettingPanel;
    Ref<GameObject> ShopPanel;
    Ref<GameObject> storeGroup;    // moves to storeGoTransform when the level is completed
    Ref<GameObject> settingGroup;  // moves to settingGoTransform at each level preparation

    void FrenchiseButon();
    void SettingButon();
    void ShopButon();
    void ClosePanel();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void PrepareLevel();
    void LevelCompleted();
    void LevelFailed() {}
    void PopUp(const Ref<GameObject>& panel);
    void Close(const Ref<GameObject>& panel);

    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
