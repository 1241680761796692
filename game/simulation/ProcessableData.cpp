// The scene-file name and fields of ProcessableData.
#include "game/simulation/ProcessableData.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Makes the arrival poses and the anchor and pose fields of ProcessableData known to the type
// registry by name.
void ProcessableData::Register(TypeRegistry& registry) {
    // A pose added to the enum needs a row here too, or it has no registered name.
    registry.Enum<OnArriveAnimations>({{"Stand", OnArriveAnimations::Stand},
                                       {"Eat", OnArriveAnimations::Eat},
                                       {"Clean", OnArriveAnimations::Clean},
                                       {"Work", OnArriveAnimations::Work},
                                       {"Sit", OnArriveAnimations::Sit}});
    // The keys repeat the members' own spelling, mixed capitals included; scene data that uses a
    // key stops matching if it is changed here.
    registry.Struct<ProcessableData>("ProcessableData")
        .Field("customerPosition", &ProcessableData::customerPosition)
        .Field("WorkerPosition", &ProcessableData::WorkerPosition)
        .Field("LookPosition", &ProcessableData::LookPosition)
        .Field("OnCustomerWaitAnimation", &ProcessableData::OnCustomerWaitAnimation)
        .Field("OnCustomerArriveAnimation", &ProcessableData::OnCustomerArriveAnimation)
        .Field("OnWorkerArriveAnimation", &ProcessableData::OnWorkerArriveAnimation);
}

}  // namespace fizz
