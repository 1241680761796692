// The first-touch and level console lines, the game-analytics start-up and the empty holder.
#include "game/services/AnalyticsGA.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "game/core/EventManager.h"

namespace fizz {

// Polls for the first touch of each level and logs it along with the level's outcome. The flag
// isGameStarted links the parts: a touch sets it and ends the polling, and the level preparation
// event clears it so that the next touch is logged again. Separately, GAnalitickManager
// initialises the game-analytics service at Start, directly or after the tracking answer, and
// shares no state with the logging.
AnalyticsGA* AnalyticsGA::Instance() { return SingleInstance<AnalyticsGA>(); }

void AnalyticsGA::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnPrepareLevel, this, &AnalyticsGA::OnPrepareNewGame);
        subscriptions_.Add(bus->LevelFailed, this, &AnalyticsGA::OnLevelFailed);
        subscriptions_.Add(bus->LevelCompleted, this, &AnalyticsGA::OnLevelCompleted);
    }
}

void AnalyticsGA::OnDisable() { subscriptions_.Clear(); }

// Does not test the flag itself, so a direct call from the scene writes the line each time; only
// Update holds back repeats.
void AnalyticsGA::OnFirstTouchOccured() {
    isGameStarted = true;
    runtime().console().Log(kStartLine);
}

void AnalyticsGA::OnLevelFailed() { runtime().console().Log(kFailedLine); }
void AnalyticsGA::OnLevelCompleted() { runtime().console().Log(kCompletedLine); }

void AnalyticsGA::Update() {
    if (isGameStarted) return;
    Services* services = Services::Of(runtime());
    // Without services the platform counts as Desktop, which matches neither branch below, so no
    // touch is detected.
    const RuntimePlatform platform = services ? services->Platform() : RuntimePlatform::Desktop;
    const Input& input = runtime().input();
    if (platform == RuntimePlatform::DevelopmentEnvironment) {
        // The button-down test decides: it holds only in the frame of the press, so holding or
        // releasing the button does not count.
        if ((input.GetMouseButton(0) || input.GetMouseButtonUp(0)) && input.GetMouseButtonDown(0))
            OnFirstTouchOccured();
    }
    if (platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhone) {
        // Only the first finger is looked at, and only in the frame its touch begins.
        if (input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) OnFirstTouchOccured();
    }
}

void GAnalitickManager::Start() {
    Services* services = Services::Of(runtime());
    if (!services) return;
    // Platforms other than iPhone need no tracking prompt here and initialise at once.
    if (services->Platform() != RuntimePlatform::IPhone) {
        services->GameAnalytics().Initialize();
        return;
    }
    // Whichever answer arrives initialises the service. The answer may come after this scene is
    // gone; it asks the runtime's services again rather than holding this object.
    Runtime* rt = &runtime();
    // The answer's value is ignored, so a refusal initialises the service too. The raw runtime
    // pointer requires the runtime to outlive the pending request.
    services->GameAnalytics().RequestTrackingAuthorization([rt](TrackingAuthorization) {
        if (Services* current = Services::Of(*rt)) current->GameAnalytics().Initialize();
    });
}

AnalyticsManager* AnalyticsManager::Instance() { return SingleInstance<AnalyticsManager>(); }

void AnalyticsGA::Register(TypeRegistry& registry) {
    registry.Behaviour<AnalyticsGA>("AnalyticsGA")
        .Operation("OnFirstTouchOccured", &AnalyticsGA::OnFirstTouchOccured);
}

void GAnalitickManager::Register(TypeRegistry& registry) {
    registry.Behaviour<GAnalitickManager>("GAnalitickManager");
}

void AnalyticsManager::Register(TypeRegistry& registry) {
    registry.Behaviour<AnalyticsManager>("AnalyticsManager");
}

}  // namespace fizz
