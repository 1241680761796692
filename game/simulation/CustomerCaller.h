// A station that keeps a pool of customers, filled up front, and calls one in every few seconds
// while its queue has room.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

class CustomerAIManager;
class Scene;
struct Template;
class TypeRegistry;

class CustomerCaller : public ProcessableBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kPoolSize = 100;

    ~CustomerCaller() override = 0;

    std::vector<Ref<CustomerAIManager>> customerPool;
    // The queue: customers called in that have not yet left the stand for a table.
    std::vector<Ref<CustomerAIManager>> customerStandartPool;
    std::vector<Ref<Transform>> CustomerPositions;  // only the count is used: the queue's capacity
    int32_t customerIndex = 0;                      // counts calls; nothing reads it
    float callTimer = 0.0f;
    float timeToCall = 3.0f;

    void PoolCustomers();
    // Has the storage of every pool still to be filled in the scene made now (a load frame), so
    // that the frame a stand comes on in takes its customers from memory already mapped.
    static void ReservePools(Scene& scene, const Template& customer);
    void InitCustomerCaller() { PoolCustomers(); }
    CustomerAIManager* GetCustomerFromPool() const;
    void GetCustomer();
    void CallCustomerIn();
    virtual void OnCustomerCalled() = 0;
    void RemoveCustomer(CustomerAIManager& customer);

private:
    bool warnedNoTemplate_ = false;
};

}  // namespace fizz
