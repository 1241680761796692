// The game manager's start-up (navigation, social platform), level preparation, rating check and
// the stop of play on level completion or failure.
#include "game/shell/GameManager.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/shell/LevelData.h"

namespace fizz {

GameManager* GameManager::Instance() { return SingleInstance<GameManager>(); }

void GameManager::Awake() {
    if (!surface)
        runtime().console().Log(
            "GameManager: no navigation surface is set; the navigation mesh is not rebuilt");
    RebuildNavigation();
    StartSocialPlatform();
}

void GameManager::RebuildNavigation() {
    if (NavMeshSurface* s = surface.get()) s->BuildNavMesh();
}

void GameManager::StartSocialPlatform() {
    Services* services = Services::Of(runtime());
    if (!services) return;
    SocialPlatformService& social = services->Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The completion may come after this object is gone; it asks the runtime's services again
    // rather than holding on to this manager (the services, and so the handler, die with the runtime).
    Runtime* rt = &runtime();
    social.Initialize(
        [rt] {
            Services* current = Services::Of(*rt);
            if (current && current->Social().IsInitialized())
                current->Social().ActivateApp();
            else
                rt->console().Log(kSocialInitFailedLine);
        },
        [](bool) {});
}

void GameManager::OnEnable() {
    // Raised before subscribing: only the objects enabled earlier hear this first preparation.
    // A handler of that raise may destroy the bus, hence the reference that tells.
    Ref<EventManager> bus = EventManager::Instance();
    if (!bus) return;
    bus->PrepareLevel();
    if (!bus) return;
    subscriptions_.Add(bus->LevelCompleted, this, &GameManager::LevelCompete);
    subscriptions_.Add(bus->LevelFailed, this, &GameManager::Faillevel);
    subscriptions_.Add(bus->OnPrepareLevel, this, &GameManager::PrepareLevel);
    subscriptions_.Add(bus->OnBake, this, &GameManager::Bake);
}

void GameManager::OnDisable() { subscriptions_.Clear(); }

void GameManager::Start() { rateUs = runtime().prefs().GetInt(rateUsKey, 0); }

void GameManager::Update() {
    if (!IsPlayGame) return;
    if (time().timeScale() > 0.0f) rateUsTime += time().unscaledDeltaTime;
    if (rateUs == 0 && rateUsTime >= kRateUsSeconds) {
        Rate();
        rateUs = 1;
        runtime().prefs().SetInt(rateUsKey, 1);
    }
}

void GameManager::Rate() {
    if (Services* services = Services::Of(runtime())) services->Rating().ShowNow();
}

void GameManager::LevelCompete() { StopPlay(); }
void GameManager::Faillevel() { StopPlay(); }

void GameManager::StopPlay() {
    IsPlayGame = false;
    // Every tween and delayed call stops where it is, none completes.
    runtime().tweens().KillAll();
}

void GameManager::Bake() { RebuildNavigation(); }

void GameManager::Register(TypeRegistry& registry) {
    registry.Behaviour<GameManager>("GameManager")
        .Field("datas", &GameManager::datas)
        .Field("Garbage", &GameManager::Garbage)
        .Field("IsPlayGame", &GameManager::IsPlayGame)
        .Field("surface", &GameManager::surface)
        .Field("rateUsTime", &GameManager::rateUsTime)
        .Field("cameraInGame", &GameManager::cameraInGame)
        .Field("cameraUI", &GameManager::cameraUI)
        .Field("ishapticsOn", &GameManager::ishapticsOn);
}

}  // namespace fizz
