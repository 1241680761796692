// The world-space interface over the restaurant: the station panel with its buy button, the
// unlock panel, the notice panels, and the one subscriber to tapped world objects.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class InputHandler;
class Transform;
class UpgradeNotifyPanel;
class UpgradeProcessable;
class TypeRegistry;

class InGameUIHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static InGameUIHandler* Instance();

    static constexpr const char* strWorldSpaceTag = "WorldSpaceCanvas";
    static constexpr float kOpenSeconds = 0.1f;
    static inline const glm::vec4 kStarGrey{0.5f, 0.5f, 0.5f, 1.0f};
    static inline const glm::vec4 kStarYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};  // 255, 235, 4

    std::vector<Ref<UpgradeNotifyPanel>> panels;  // inactive while idle
    Ref<InputHandler> handler;                    // on this object, found when it is created
    Ref<GameObject> uiTransform;                  // the station panel
    Ref<Label> price;
    Ref<Label> ContentName;
    Ref<Label> LevelText;
    std::vector<Ref<GameObject>> stars;  // in display order, each with an Image
    Ref<Label> revenueText;
    Ref<Label> workTime;
    Ref<Slider> processSlider;
    Ref<Button> buyButton;
    Ref<GameObject> uiUnlockerTransform;  // the unlock panel
    Ref<Label> priceUnlock;
    Ref<Button> buttonUnlock;
    // The track the station panel shows; kept after it closes, replaced by the next opening.
    std::shared_ptr<UpgradeProcessable> data;
    int nLayerWorldSpaceCanvas = -1;

    void ShowDataUI(std::shared_ptr<UpgradeProcessable> track, Transform& targetPos);
    void RefreshData();
    // The buy button's operation (bound in the scene file): pays, upgrades, redraws.
    void BuyButton();
    void OnUpgradeGet();
    void GetStars(int count);
    void FillStars(int starCount);
    // A press runs `act` first, then pays `price`.
    void ShowUnlockDataUI(int price, std::function<void()> act, Transform& canvasPos);
    void OnUnlockerClicked(int pr);
    void OnClickedObject(GameObject* obj);
    void NotificationCalled(const std::string& message);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OpenPanel(GameObject& root, Transform& at);
    void RefreshUnlockButton();

    Subscriptions subscriptions_;      // to the bus, while enabled
    Subscriptions clickSubscription_;  // to the input handler's taps, for the panel's life
    int unlockPrice_ = 0;
};

}  // namespace fizz
