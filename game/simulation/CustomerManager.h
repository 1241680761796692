// The customer stand: the station where called customers order and are given their demand, with
// its own upgrade track.
#pragma once

#include <memory>

#include "engine/routines/Routine.h"
#include "game/simulation/CustomerCaller.h"

namespace fizz {

class TypeRegistry;
class UpgradeData;
class UpgradeProcessable;

class CustomerManager final : public CustomerCaller {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* prefKeyName = "CustomerManager";
    static constexpr float kFirstCallDelay = 0.2f;

    UpgradeData* datas = nullptr;
    std::shared_ptr<UpgradeProcessable> upgradeProcessable;

    void OnCustomerCalled() override { GetRandomDemandable(); }
    void OnProcessEnd() override;

protected:
    // Builds the track and fills the pool; unlike a table it brings no demand kind into play.
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine FirstCall();
};

}  // namespace fizz
