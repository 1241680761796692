// The customer's creation, its body model on each activation, its frame and its state switches.
#include "game/simulation/CustomerAIManager.h"

#include <cstring>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/CustomerCaller.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

namespace {
constexpr float kRunningSpeed = 0.1f;
// The bubble keeps facing the fixed camera whichever way the body turns; turned into a rotation
// once, not in every customer's every frame.
const glm::quat kBubbleRotation = Transform::RotationFromEuler(glm::vec3(-30.0f, 180.0f, 0.0f));
}  // namespace

// The speed is copied to the agent once, here, so a later change to data doesn't reach the agent
// by itself. The bubble is detached so that the turning body can't carry it along; from then on
// Update has to place it.
void CustomerAIManager::Awake() {
    data = CustomerUpgradeData::Create(customerDataPrefKey);
    agent = gameObject().GetComponent<NavMeshAgent>();
    if (NavMeshAgent* a = agent.get()) a->speed = data->speed;
    if (GameObject* bubble = spriteParentObj.get()) bubble->transform().DetachFromParent();
}

// Runs on each activation, so a customer reused from the pool may come back with a different body.
void CustomerAIManager::OnEnable() {
    for (const Ref<CustomerModelController>& model : customerModels) {
        if (model) model->gameObject().SetActive(false);
    }
    // The old animator belongs to a model that was just hidden. Cleared, it makes SetFlag do
    // nothing until a model is chosen, and it stays so when there are no models or the chosen
    // entry is empty.
    anim = nullptr;
    if (customerModels.empty()) {
        if (!warnedNoModel_) {
            runtime().console().Log(fmt::format(
                "Customer \"{}\" has no body model: it walks unseen and unanimated", gameObject().name));
            warnedNoModel_ = true;
        }
        return;
    }
    // The index is used unchecked, so this relies on Range leaving out its upper bound: with 3
    // models the draw has to be 0, 1 or 2.
    const int chosen = runtime().random().Range(0, static_cast<int>(customerModels.size()));
    if (CustomerModelController* model = customerModels[static_cast<size_t>(chosen)].get()) {
        model->gameObject().SetActive(true);
        anim = Ref<Animator>(model->GetCustomerAnim());
    }
}

void CustomerAIManager::Update() {
    if (currentState) {
        // Written when the state changes, not compared with the label's text every frame.
        if (Label* label = tm.get(); label && (label != labelShown_ || currentState != labelShows_)) {
            if (label->text != currentState->ClassName()) label->text = currentState->ClassName();
            labelShown_ = label;
            labelShows_ = currentState;
        }
        // May switch the state, so the label then shows the new name from the next frame on.
        currentState->Update(*this);
    }
    GameObject* bubble = spriteParentObj.get();
    const Transform* holder = spritePosition.get();
    if (bubble && holder) {
        Transform& turned = bubble->transform();
        // The place is written every frame because the detached bubble no longer moves with the
        // body; the turn is written only when the remembered one no longer holds.
        turned.SetPosition(holder->position());
        const glm::quat now = turned.localRotation();
        if (&turned != bubbleTurned_ || turned.parent() || std::memcmp(&now, &bubbleTurn_, sizeof now) != 0) {
            turned.SetRotation(kBubbleRotation);
            // Under a parent, the same local rotation can face another way once the parent turns.
            // Such a bubble is not remembered, so it is turned again each frame.
            bubbleTurned_ = turned.parent() ? nullptr : &turned;
            bubbleTurn_ = turned.localRotation();
        }
    }
    const NavMeshAgent* a = agent.get();
    // Follows the measured speed: 0.05 counts as standing, 0.1 as running, and a missing agent as
    // standing.
    if (Animator* body = anim.get().get())
        running_.Set(*body, CustomerFlags::isRunning, a && glm::length(a->velocity()) >= kRunningSpeed);
}

// The old state cleans up first, and currentState is set before Start, so a switch made from
// within Start would leave the right state. A state that calls this has already been through its
// Exit when the call returns, so it must not rely on what Exit cleared. Passing the current state
// ends it and starts it afresh.
void CustomerAIManager::SwitchState(CustomerAIBaseClass& nextState) {
    if (currentState) currentState->Exit(*this);
    currentState = &nextState;
    nextState.Start(*this);
}

// The stand is kept twice on purpose. currentProcessable is replaced once a table is found, while
// currentCustomerManager still names the stand whose queue the customer must then leave.
void CustomerAIManager::InitCustomerInManager(CustomerCaller& caller) {
    currentProcessable = Ref<ProcessableBaseClass>(&caller);
    currentCustomerManager = &caller;
    SwitchState(goingProcessState);
}

void CustomerAIManager::RandomWalk(glm::vec3 target) {
    // Has to be set before Start, which reads the target from the manager.
    targetPos = target;
    if (NavMeshAgent* a = agent.get()) a->SetDestination(target);
    currentState = &randomWalk;
    randomWalk.Start(*this);
}

void CustomerAIManager::SetFlag(const std::string& flag, bool value) {
    if (Animator* a = anim.get().get()) a->SetBool(flag, value);
}

void CustomerAIManager::SetAgentEnabled(bool value) {
    if (NavMeshAgent* a = agent.get()) a->SetEnabled(value);
}

void CustomerAIManager::Register(TypeRegistry& registry) {
    registry.Behaviour<CustomerAIManager>("CustomerAIManager")
        .Field("tray", &CustomerAIManager::tray)
        .Field("currentDemandableType", &CustomerAIManager::currentDemandableType)
        .Field("tm", &CustomerAIManager::tm)
        .Field("demandText", &CustomerAIManager::demandText)
        .Field("customerModels", &CustomerAIManager::customerModels)
        .Field("demandImage", &CustomerAIManager::demandImage)
        .Field("spriteParentObj", &CustomerAIManager::spriteParentObj)
        .Field("spritePosition", &CustomerAIManager::spritePosition)
        .Field("customerModelTransform", &CustomerAIManager::customerModelTransform);
}

}  // namespace fizz
