// The passers-by: a pool of 100 filled when the scene starts, sent along the street alternately
// from the left and from the right, 5 to 8 seconds apart.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/routines/Routine.h"

namespace fizz {

class CustomerAIManager;
class TypeRegistry;

class RandomCustomerCaller final : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kPoolSize = 100;
    static constexpr float kMinWait = 5.0f;
    static constexpr float kMaxWait = 8.0f;

    Ref<Transform> leftPostion;
    Ref<Transform> rightPositon;
    Ref<Transform> leftEndPostion;
    Ref<Transform> rightEndPositon;
    std::vector<Ref<CustomerAIManager>> customerPool;
    std::vector<Ref<CustomerAIManager>> customerStandartPool;  // nothing uses it
    const Template* customerTemplate = nullptr;
    int32_t customerIndex = 0;  // nothing uses it
    float callTimer = 0.0f;     // nothing uses it
    float timeToCall = 3.0f;    // nothing uses it

    void InitCustomerCaller();
    void CallLeftCustomer();

protected:
    void Start() override;

private:
    void CallRightCustomer();
    Routine SideRoutine(bool fromLeft);
    // Sends the first free passer-by from `start` to `end`; the turn passes when none is free.
    void Send(const Ref<Transform>& start, const Ref<Transform>& end, const char* side);

    bool warnedNoTemplate_ = false;
    bool warnedAnchors_ = false;
};

}  // namespace fizz
