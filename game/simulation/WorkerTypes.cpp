// Registers the worker and the burger, fries and cola tables with the scene-file loader.
#include "game/simulation/WorkerTypes.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/BurgerTableProcessable.h"
#include "game/simulation/CokeTableProcessor.h"
#include "game/simulation/FriesTableProcessor.h"
#include "game/simulation/WorkerAIManager.h"

namespace fizz {

// Makes workers and the three table kinds loadable from scene files. The tables add their own
// fields to those of ProcessableBaseClass, which Inherits takes from the earlier registration, so
// the simulation types must be registered first.
void RegisterWorkerTypes(TypeRegistry& r) {
    // The same three fields are listed in WorkerAIManager::Register; keep both lists alike. The
    // agent is absent because Awake takes it from the worker's own object.
    r.Behaviour<WorkerAIManager>("WorkerAIManager")
        .Field("anim", &WorkerAIManager::anim)
        .Field("sleepParticle", &WorkerAIManager::sleepParticle)
        .Field("tm", &WorkerAIManager::tm);
    // Through Inherits a table also accepts the shared keys, such as payPosition, needWorker and
    // data.
    r.Behaviour<BurgerTableProcessable>("BurgerTableProcessable")
        .Inherits<ProcessableBaseClass>()
        .Field("cleanParticle", &BurgerTableProcessable::cleanParticle)
        .Field("eatingParticle", &BurgerTableProcessable::eatingParticle)
        .Field("dirtyTray", &BurgerTableProcessable::dirtyTray)
        .Field("burgerTray", &BurgerTableProcessable::burgerTray)
        .Field("chairObj", &BurgerTableProcessable::chairObj);
    // The key is spelled eatPartcle like its member, while the cola table uses eatParticle; scenes
    // must follow each spelling.
    r.Behaviour<FriesTableProcessor>("FriesTableProcessor")
        .Inherits<ProcessableBaseClass>()
        .Field("eatPartcle", &FriesTableProcessor::eatPartcle)
        .Field("fries", &FriesTableProcessor::fries);
    r.Behaviour<CokeTableProcessor>("CokeTableProcessor")
        .Inherits<ProcessableBaseClass>()
        .Field("eatParticle", &CokeTableProcessor::eatParticle)
        .Field("trayCola", &CokeTableProcessor::trayCola);
}

}  // namespace fizz
