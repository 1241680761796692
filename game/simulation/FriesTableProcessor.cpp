// The fries table's serving cycle.
#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/FriesTableProcessor.h"

namespace fizz {

// Runs the table through one serving: an arriving customer makes it wait for a worker, the
// worker's arrival shows the food and starts the effect, and the end of the process hides both and
// frees the table. Each step lets the base class act first. The effect and the food are optional,
// and a missing one is skipped.
void FriesTableProcessor::OnCustomerArrives() {
    ProcessableBaseClass::OnCustomerArrives();
    SwitchState(ProcessableStates::WaitingWorkerState);
}

void FriesTableProcessor::OnWorkerArrives() {
    ProcessableBaseClass::OnWorkerArrives();
    if (ParticleEffect* effect = eatPartcle.get()) effect->Play();
    if (GameObject* food = fries.get()) food->SetActive(true);
}

void FriesTableProcessor::OnProcessEnd() {
    ProcessableBaseClass::OnProcessEnd();
    if (GameObject* food = fries.get()) food->SetActive(false);
    if (ParticleEffect* effect = eatPartcle.get()) effect->Stop();
    // Comes last, so the food is already hidden when the table is offered to the next customer.
    SwitchState(ProcessableStates::WaitingCustomerState);
}

void FriesTableProcessor::Register(TypeRegistry& registry) {
    registry.Behaviour<FriesTableProcessor>("FriesTableProcessor")
        .Inherits<ProcessableBaseClass>()
        .Field("eatPartcle", &FriesTableProcessor::eatPartcle)
        .Field("fries", &FriesTableProcessor::fries);
}

}  // namespace fizz
