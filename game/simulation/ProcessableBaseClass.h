// The base of every station (the tables and the customer stand): its state machine, the timed
// process shown by a progress fill, the payment into the wallet and its place in the registry.
#pragma once

#include <memory>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/widgets/Widgets.h"
#include "game/core/CallbackList.h"
#include "game/core/DemandableType.h"
#include "game/simulation/ProcessableData.h"
#include "game/simulation/ProcessableStates.h"

namespace fizz {

class ManagerHolder;
class UpgradeProcessable;
class TypeRegistry;

class ProcessableBaseClass : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    ~ProcessableBaseClass() override = 0;

    // Elapsed time of the running process. Only completion resets it, so a process that was
    // interrupted resumes from here when a process state is entered again.
    float timer = 0.0f;
    float workTime = 5.0f;  // read by nothing: the durations come from the track
    Ref<Transform> payPosition;
    bool isRevenueProcessable = false;
    DemandableType demandableType = DemandableType::nullType;
    DemandableType nextDemandableType = DemandableType::nullType;
    ProcessableData data;
    Ref<Image> processSlider;
    bool needWorker = false;
    CallbackList<> OnWorkerArrivesEvent;
    CallbackList<> OnProcessComplete;
    // The track of this station's kind, shared by all stations of the kind and by the kind's
    // upgrade controller, which makes it (the stand makes its own). Shared ownership, so a
    // station never reads a track that has gone.
    std::shared_ptr<UpgradeProcessable> upgradeData;

    virtual void OnCustomerArrives();
    virtual void OnWorkerArrives();
    virtual void OnProcessStart();
    // Advances the timed process by one frame; the duration is read anew each time.
    virtual void OnProcessUpdate();
    virtual void OnProcessEnd();

    // The station announces the end of its process (OnProcessComplete) and the customer being
    // served calls this from its handler, so station and customer call each other: only a
    // completion with a customer there pays (a worker cleaning an empty table earns nothing), and
    // the money comes before the customer leaves and before the worker, subscribed after it,
    // hears the completion.
    void Pay();
    // Sets the state whatever it was: no transition is checked. Every change of state comes
    // through here, so the registry's counts of waiting stations stay true.
    void SwitchState(ProcessableStates nextState);
    void OnSelected() { SwitchState(ProcessableStates::OnTheWayState); }
    void Construct();
    void Destruct();

    const ProcessableData& GetProcessableData() const { return data; }
    DemandableType GetDemandableType() const { return demandableType; }
    ProcessableStates GetState() const { return currentState; }
    DemandableType GetNextDemandableType() const { return nextDemandableType; }
    void GetRandomDemandable();
    void InitializeData(std::shared_ptr<UpgradeProcessable> track) { upgradeData = std::move(track); }

protected:
    // Created: brings the station's kind into the demands on offer. The customer stand has a
    // creation step of its own and overrides this without calling it.
    void Awake() override;
    // Enabled and disabled: the registry lists exactly the enabled stations.
    void OnEnable() override { Construct(); }
    void OnDisable() override { Destruct(); }
    // Each frame the process advances; a station with more to do each frame overrides this.
    void Update() override { OnProcessUpdate(); }

private:
    friend class ManagerHolder;
    // Set only by the scene file (before the station is enabled) and by SwitchState.
    ProcessableStates currentState = ProcessableStates::Empty;
    // The registry counting this station (set while it is registered) and the kind it is
    // counted under.
    Ref<ManagerHolder> countedBy_;
    DemandableType countedType_ = DemandableType::nullType;
    bool warnedNoTrack_ = false;
};

}  // namespace fizz
