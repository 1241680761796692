// Filling the pool, the call timer and calling a customer in.
#include "game/simulation/CustomerCaller.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/PlayStats.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/RandomCustomerCaller.h"
#include "game/simulation/ScenePositionHandler.h"
#include "game/simulation/SceneTemplateHolder.h"

namespace fizz {

// Customers are built once, kept inactive in a pool and switched on when called, so calling one in
// creates no objects. PoolCustomers has to run before the first call, as an empty pool makes
// GetCustomer return without effect. CallCustomerIn adds up frame time and hands over to
// GetCustomer, which moves an inactive customer to the start of its visit and enters it in the
// queue. RemoveCustomer only gives back the queue place; the customer can be called again once its
// object is inactive.
CustomerCaller::~CustomerCaller() = default;

void CustomerCaller::PoolCustomers() {
    const SceneTemplateHolder* holder = SceneTemplateHolder::Instance();
    const Template* customerTemplate = holder ? holder->CustomerTemplate : nullptr;
    // Both early exits and the missing component share one flag, so a stand logs at most one of
    // these reasons in its life.
    auto warn = [this](const char* why) {
        if (warnedNoTemplate_) return;
        warnedNoTemplate_ = true;
        runtime().console().Log(
            fmt::format("Customer stand \"{}\": {}, so it has no customers to call", gameObject().name, why));
    };
    if (!customerTemplate) {
        warn("the scene has no customer template");
        return;
    }
    // Reserves on top of the present size because a second call appends another kPoolSize
    // customers instead of refilling.
    customerPool.reserve(customerPool.size() + kPoolSize);
    customerStandartPool.reserve(CustomerPositions.size());
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject* copy = runtime().Instantiate(*customerTemplate);
        if (!copy) {
            warn("its customer template does not build");
            return;
        }
        CustomerAIManager* customer = copy->GetComponent<CustomerAIManager>();
        if (!customer) {
            copy->Destroy();
            warn("its customer template has no CustomerAIManager at its root");
            return;
        }
        // Being inactive is what marks a customer as free for GetCustomerFromPool, so it is
        // switched off before it enters the pool.
        copy->SetActive(false);
        customerPool.emplace_back(customer);
        customer->currentCustomerManager = this;
    }
}

// Stands that already hold customers ask for nothing more. With two unfilled stands and one
// unfilled street on the same template, the request is 100 + 100 + RandomCustomerCaller::kPoolSize
// copies.
void CustomerCaller::ReservePools(Scene& scene, const Template& customer) {
    size_t copies = 0;
    for (const CustomerCaller* stand : scene.FindObjectsOfType<CustomerCaller>(true)) {
        if (stand->customerPool.empty()) copies += kPoolSize;
    }
    // The passers-by fill theirs when they start, in this frame or the next, from the same storage.
    for (const RandomCustomerCaller* street : scene.FindObjectsOfType<RandomCustomerCaller>(true)) {
        if (street->customerPool.empty() && street->customerTemplate == &customer)
            copies += RandomCustomerCaller::kPoolSize;
    }
    scene.runtime().ReserveCopies(customer, copies);
}

CustomerAIManager* CustomerCaller::GetCustomerFromPool() const {
    for (const Ref<CustomerAIManager>& entry : customerPool) {
        CustomerAIManager* customer = entry.get();
        if (customer && !customer->gameObject().activeInHierarchy()) return customer;
    }
    return nullptr;
}

void CustomerCaller::GetCustomer() {
    CustomerAIManager* customer = GetCustomerFromPool();
    // The queue's capacity is the number of CustomerPositions: with four entries a fifth customer
    // is not called until one is removed, and with none nobody is ever called.
    if (!customer || customerStandartPool.size() >= CustomerPositions.size()) return;
    customer->gameObject().SetActive(true);
    OnCustomerCalled();
    ScenePositionHandler* anchors = ScenePositionHandler::Instance();
    // Without an enter anchor the customer sets off from wherever it left the restaurant last.
    if (const std::optional<glm::vec3> enter = anchors ? anchors->GetRandomEnterPositions() : std::nullopt)
        customer->transform().SetPosition(*enter);
    // Comes after OnCustomerCalled and the move to the enter anchor, so the customer is
    // initialised with the subclass's preparation done and its position set.
    customer->InitCustomerInManager(*this);
    customerStandartPool.emplace_back(customer);
    ++customerIndex;
    scene().Service<PlayStats>().customersCalled++;
}

void CustomerCaller::CallCustomerIn() {
    callTimer += time().deltaTime;
    if (callTimer >= timeToCall) {
        GetCustomer();
        // Restarts even when GetCustomer found no room or no free customer, so the next try comes
        // a full timeToCall later. The overshoot is dropped: reaching 3.02 starts again from 0,
        // not 0.02.
        callTimer = 0.0f;
    }
}

void CustomerCaller::RemoveCustomer(CustomerAIManager& customer) {
    // Matches by address and keeps the order of the others; a customer that is not queued leaves
    // the queue unchanged.
    auto it =
        std::find_if(customerStandartPool.begin(), customerStandartPool.end(),
                     [&customer](const Ref<CustomerAIManager>& entry) { return entry.get() == &customer; });
    if (it != customerStandartPool.end()) customerStandartPool.erase(it);
}

void CustomerCaller::Register(TypeRegistry& registry) {
    // Abstract: the stand takes these with the station's own.
    registry.Behaviour<CustomerCaller>("CustomerCaller")
        .Inherits<ProcessableBaseClass>()
        .Field("CustomerPositions", &CustomerCaller::CustomerPositions);
}

}  // namespace fizz
