// Registers the registry, the anchors, the customer template holder, the station base and their
// records and enumerations with the scene-file loader.
#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/DemandableTypeData.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/OnArriveAnimations.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/ProcessableData.h"
#include "game/simulation/ProcessableStates.h"
#include "game/simulation/ScenePositionHandler.h"
#include "game/simulation/SceneTemplateHolder.h"

namespace fizz {

// Tells the scene-file loader which strings in a scene stand for which enumeration values, records
// and behaviours. Enumerations and records are registered ahead of the behaviours. Each Field call
// pairs a key with a member pointer, and a scene's "type" and "fields" entries use those strings.
// Renaming a member therefore leaves scenes readable as long as its string stays.
void RegisterSimulationTypes(TypeRegistry& r) {
    // WaitingWorkerState is the one value an idle worker looks for when it picks a station.
    r.Enum<ProcessableStates>({{"Empty", ProcessableStates::Empty},
                               {"WaitingCustomerState", ProcessableStates::WaitingCustomerState},
                               {"OnUpdate", ProcessableStates::OnUpdate},
                               {"WaitingWorkerState", ProcessableStates::WaitingWorkerState},
                               {"OnTheWayState", ProcessableStates::OnTheWayState},
                               {"OnCustomerUpdate", ProcessableStates::OnCustomerUpdate},
                               {"OnWorkerUpdate", ProcessableStates::OnWorkerUpdate}});
    // These are poses, not animation flags: WorkerAIBaseState turns Work into "isTalking", for
    // example.
    r.Enum<OnArriveAnimations>({{"Stand", OnArriveAnimations::Stand},
                                {"Eat", OnArriveAnimations::Eat},
                                {"Clean", OnArriveAnimations::Clean},
                                {"Work", OnArriveAnimations::Work},
                                {"Sit", OnArriveAnimations::Sit}});
    // WorkerPosition and LookPosition may be left unset: the worker then walks to the station
    // itself, or keeps its heading. Several members share a type, so exchanging two member
    // pointers would still compile but load values into the wrong place.
    r.Struct<ProcessableData>("ProcessableData")
        .Field("customerPosition", &ProcessableData::customerPosition)
        .Field("WorkerPosition", &ProcessableData::WorkerPosition)
        .Field("LookPosition", &ProcessableData::LookPosition)
        .Field("OnCustomerWaitAnimation", &ProcessableData::OnCustomerWaitAnimation)
        .Field("OnCustomerArriveAnimation", &ProcessableData::OnCustomerArriveAnimation)
        .Field("OnWorkerArriveAnimation", &ProcessableData::OnWorkerArriveAnimation);
    r.Struct<DemandableTypeData>("DemandableTypeData")
        .Field("demandableType", &DemandableTypeData::demandableType)
        .Field("demandObject", &DemandableTypeData::demandObject)
        .Field("isCarriable", &DemandableTypeData::isCarriable)
        .Field("demandSprite", &DemandableTypeData::demandSprite);

    // The list idle workers search, processableManagers, is not among these fields, so the scene
    // does not set it here.
    r.Behaviour<ManagerHolder>("ManagerHolder")
        .Field("sceneFirstDmndType", &ManagerHolder::sceneFirstDmndType)
        .Field("demandables", &ManagerHolder::demandables);
    // Idle workers borrow a spot from this behaviour on entering their state and give it back on
    // leaving.
    r.Behaviour<ScenePositionHandler>("ScenePositionHandler")
        .Field("enterPositions", &ScenePositionHandler::enterPositions)
        .Field("exitPositions", &ScenePositionHandler::exitPositions)
        .Field("workerDecisionPositions", &ScenePositionHandler::workerDecisionPositions)
        .Field("monetizationObjPositions", &ScenePositionHandler::monetizationObjPositions);
    // The same pair stands in SceneTemplateHolder::Register; keep the two lists alike.
    r.Behaviour<SceneTemplateHolder>("SceneTemplateHolder")
        .Field("CustomerTemplate", &SceneTemplateHolder::CustomerTemplate);
    // Abstract: concrete stations register with Inherits<ProcessableBaseClass>() to take these.
    r.Behaviour<ProcessableBaseClass>("ProcessableBaseClass")
        .Field("payPosition", &ProcessableBaseClass::payPosition)
        .Field("isRevenueProcessable", &ProcessableBaseClass::isRevenueProcessable)
        .Field("demandableType", &ProcessableBaseClass::demandableType)
        .Field("nextDemandableType", &ProcessableBaseClass::nextDemandableType)
        .Field("data", &ProcessableBaseClass::data)
        .Field("processSlider", &ProcessableBaseClass::processSlider)
        .Field("needWorker", &ProcessableBaseClass::needWorker)
        .Field("currentState", &ProcessableBaseClass::currentState);
}

}  // namespace fizz
