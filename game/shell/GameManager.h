// The shell around the restaurant: the game-wide switches (haptics, play running), the navigation
// rebuilds, the social platform start-up, the one-time rating request and the first level preparation.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class LevelData;
class NavMeshSurface;
class TypeRegistry;

class GameManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* rateUsKey = "rateUs";
    // Play time after which the player is asked once for a rating.
    static constexpr float kRateUsSeconds = 180.0f;
    static constexpr const char* kSocialInitFailedLine = "Failed to initialize the social platform SDK";

    static GameManager* Instance();

    Ref<LevelData> datas;
    Ref<Transform> Garbage;  // where the object pool keeps its objects
    bool IsPlayGame = false;
    Ref<NavMeshSurface> surface;
    int32_t rateUs = 0;
    // Play time of this scene visit: real seconds of frames in which play runs and the game is not
    // frozen (an advertisement holds the time scale at 0). Double speed does not hurry it, and it
    // starts again from the scene's value on every load, so only one long sitting asks for a rating.
    float rateUsTime = 0.0f;
    Ref<GameObject> cameraInGame;
    Ref<GameObject> cameraUI;
    bool ishapticsOn = true;

    // Shows the rate-the-game popup now, whatever the play time.
    void Rate();
    // Offered to scene controls; does nothing.
    void TapFirstTouch() {}

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void PrepareLevel() {}
    void LevelCompete();
    void Faillevel();
    void Bake();
    void StopPlay();
    void RebuildNavigation();
    void StartSocialPlatform();

    Subscriptions subscriptions_;  // to the bus, while enabled
};

}  // namespace fizz
