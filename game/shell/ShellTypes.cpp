// Registers the game shell's behaviours and their scene fields with the scene-file loader.
#include "game/shell/ShellTypes.h"

#include "engine/media/Material.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelData.h"
#include "game/shell/LevelSpawner.h"

namespace fizz {

// Tells the scene-file loader about three behaviours, LevelData, GameManager and LevelSpawner, by
// pairing a type or field name with the C++ type or member pointer behind it. The names are plain
// strings, so renaming a member in C++ does not change the name registered here.
void RegisterShellTypes(TypeRegistry& r) {
    // InGameCoin and CarNextPackage are scene fields like the rest, but they are not among the six
    // counters that SaveDatas writes.
    r.Behaviour<LevelData>("LevelData")
        .Field("Coin", &LevelData::Coin)
        .Field("InGameCoin", &LevelData::InGameCoin)
        .Field("FakeCoin", &LevelData::FakeCoin)
        .Field("CoinMultiplier", &LevelData::CoinMultiplier)
        .Field("Level", &LevelData::Level)
        .Field("MyHavePack", &LevelData::MyHavePack)
        .Field("MyHavePackMax", &LevelData::MyHavePackMax)
        .Field("CarNextPackage", &LevelData::CarNextPackage)
        .Field("CoinText", &LevelData::CoinText);
    r.Behaviour<GameManager>("GameManager")
        .Field("datas", &GameManager::datas)
        .Field("Garbage", &GameManager::Garbage)
        .Field("IsPlayGame", &GameManager::IsPlayGame)
        .Field("surface", &GameManager::surface)
        .Field("rateUsTime", &GameManager::rateUsTime)
        .Field("cameraInGame", &GameManager::cameraInGame)
        .Field("cameraUI", &GameManager::cameraUI)
        .Field("ishapticsOn", &GameManager::ishapticsOn);
    // The same four fields as in LevelSpawner::Register; a field added to one list belongs in the
    // other too.
    r.Behaviour<LevelSpawner>("LevelSpawner")
        .Field("Garbage", &LevelSpawner::Garbage)
        .Field("matGround", &LevelSpawner::matGround)
        .Field("Skybox", &LevelSpawner::Skybox)
        .Field("groundColor", &LevelSpawner::groundColor);
}

}  // namespace fizz
