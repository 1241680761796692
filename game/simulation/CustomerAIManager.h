// A pooled customer walking on the navigation surface: its six state objects, the state it is in,
// its demand, its bubble and tray, its body models and its walking speed.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/media/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/widgets/Widgets.h"
#include "game/core/CallbackList.h"
#include "game/core/DemandableType.h"
#include "game/core/ReadOnly.h"
#include "game/simulation/CustomerAIStates.h"
#include "game/simulation/CustomerModelController.h"
#include "game/simulation/CustomerUpgradeData.h"

namespace fizz {

class CustomerCaller;
class ProcessableBaseClass;
class TypeRegistry;

class CustomerAIManager : public Behaviour {
    // First, together: what a customer's every frame reads of it (what its label and bubble
    // were last given, its state, label, agent, animator, bubble, station and demand), a few
    // lines in a row rather than one here and one there between its six states.
    const CustomerAIBaseClass* labelShows_ = nullptr;  // the state whose name the label was last given
    const Label* labelShown_ = nullptr;                // and that label
    // The bubble last turned to face the camera and the local rotation that gave it: while it is
    // still a root holding exactly that, turning it again would write the same value.
    const Transform* bubbleTurned_ = nullptr;
    glm::quat bubbleTurn_{1.0f, 0.0f, 0.0f, 0.0f};
    AnimatorFlag running_;  // isRunning, set every frame
    FacedSpot facedSpot_;   // read every frame while it waits, is served or looks for a table
    friend class CustomerAIBaseClass;

public:
    CustomerAIBaseClass* currentState = nullptr;
    Ref<Label> tm;  // shows the current state's class name
    Ref<NavMeshAgent> agent;
    ReadOnly<Ref<Animator>, CustomerAIManager> anim;  // of the body model that is active
    Ref<GameObject> spriteParentObj;
    Ref<Transform> spritePosition;
    Ref<ProcessableBaseClass> currentProcessable;
    DemandableType currentDemandableType = DemandableType::nullType;
    ReadOnly<glm::vec3, CustomerAIManager> targetPos;  // where a passer-by walks to

    static void Register(TypeRegistry& registry);

    static constexpr const char* customerDataPrefKey = "CustomerUpgradePrefKey";

    Ref<GameObject> tray;
    Ref<GameObject> carryObjRenderer;  // the carried demand's object; nothing else reads it
    Ref<Label> demandText;             // nothing uses it
    Ref<CustomerCaller> currentCustomerManager;
    CallbackList<> OnCatchedDestination;  // nothing raises it
    CustomerAIGoingProcess goingProcessState;
    CustomerAIProcessing processingState;
    CustomerAILeaveProcessing leavesProcessing;
    CustomerWaitingProcessing waitingProcessing;
    CustomerChecksForDemand demandState;
    CustomerAIRandomWalk randomWalk;
    std::vector<Ref<CustomerModelController>> customerModels;
    Ref<Image> demandImage;  // its parent object is the bubble that is shown and hidden
    std::shared_ptr<CustomerUpgradeData> data;
    Ref<Transform> customerModelTransform;  // nothing uses it

    void SwitchState(CustomerAIBaseClass& nextState);
    void InitCustomerInManager(CustomerCaller& caller);
    // Starts the passer-by's walk; the state it was in is not left through its Exit.
    void RandomWalk(glm::vec3 target);
    void SelectDemandable(DemandableType type) { currentDemandableType = type; }

    // The animation flag on the active body model; nothing when it has no controller.
    void SetFlag(const std::string& flag, bool value);
    void SetAgentEnabled(bool value);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool warnedNoModel_ = false;
};

}  // namespace fizz
