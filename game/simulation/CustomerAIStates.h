// The six states of a customer: walking to a station, waiting there for a worker, being served,
// looking for a table, going home, and walking along the street as a passer-by.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"
#include "game/simulation/CustomerAIBaseClass.h"
#include "game/simulation/ProcessableData.h"

namespace fizz {

class NavMeshAgent;
class ProcessableBaseClass;

class CustomerAIGoingProcess final : public CustomerAIBaseClass {
public:
    ProcessableData processableData;
    glm::vec3 targetPos{0.0f};
    NavMeshAgent* tempManager = nullptr;

    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerAIGoingProcess"; }
};

class CustomerWaitingProcessing final : public CustomerAIBaseClass {
public:
    CustomerAIManager* currentManager = nullptr;

    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerWaitingProcessing"; }

private:
    void OnWorkerArrives();
    Ref<ProcessableBaseClass> station_;  // the station waited at
    Subscriptions subscriptions_;        // to its worker's arrival, until the state is left
};

class CustomerAIProcessing final : public CustomerAIBaseClass {
public:
    ProcessableData processableData;
    CustomerAIManager* currentManager = nullptr;

    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerAIProcessing"; }

private:
    void OnProcessComplete();
    Ref<ProcessableBaseClass> station_;  // the station that serves, paid at the end
    Subscriptions subscriptions_;        // to its completion, until the state is left
};

class CustomerChecksForDemand final : public CustomerAIBaseClass {
public:
    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerChecksForDemand"; }

private:
    // Takes the first free station of the customer's demand kind; false when there is none.
    bool CheckDemandables(CustomerAIManager& manager);
};

class CustomerAILeaveProcessing final : public CustomerAIBaseClass {
public:
    glm::vec3 exitPosition{0.0f};

    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerAILeaveProcessing"; }

private:
    bool hasExit_ = false;
};

class CustomerAIRandomWalk final : public CustomerAIBaseClass {
public:
    glm::vec3 targetPos{0.0f};  // the walk uses the agent's own target

    void Start(CustomerAIManager& manager) override;
    void Update(CustomerAIManager& manager) override;
    void Exit(CustomerAIManager& manager) override;
    const char* ClassName() const override { return "CustomerAIRandomWalk"; }
};

}  // namespace fizz
