// Follows level preparation, completion and failure and the player's first touch after each
// preparation; it reports nothing to a service, only writes console lines.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class AnalyticsGA : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static AnalyticsGA* Instance();

    static constexpr const char* kStartLine = "<color='blue'>GA -> OnStartGame</color>";
    static constexpr const char* kFailedLine = "<color='orange'>GA -> OnLevelFailed</color>";
    static constexpr const char* kCompletedLine = "<color='green'>GA -> OnLevelCompleted</color>";

    bool isGameStarted = false;

    void OnFirstTouchOccured();
    void OnLevelFailed();
    void OnLevelCompleted();
    void OnPrepareNewGame() { isGameStarted = false; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Update() override;

    Subscriptions subscriptions_;  // to the bus, while enabled
};

// Starts the game-analytics service; on iPhone only once the player answered the tracking prompt.
class GAnalitickManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

protected:
    void Start() override;
};

// The analytics objects' holder in a scene: no fields, no operations.
class AnalyticsManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static AnalyticsManager* Instance();
};

}  // namespace fizz
