// The cola table's serving cycle.
#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/CokeTableProcessor.h"

namespace fizz {

// The switch follows the base call, so the table ends up waiting for a worker whatever state the
// base chose.
void CokeTableProcessor::OnCustomerArrives() {
    ProcessableBaseClass::OnCustomerArrives();
    SwitchState(ProcessableStates::WaitingWorkerState);
}

// The tray and the effect belong to the worker's arrival, because until then the customer has
// nothing to drink.
void CokeTableProcessor::OnWorkerArrives() {
    ProcessableBaseClass::OnWorkerArrives();
    if (GameObject* tray = trayCola.get()) tray->SetActive(true);
    if (ParticleEffect* effect = eatParticle.get()) effect->Play();
}

// The tray and the effect are put away before the base ends the process; the state is set last, so
// the table ends up free.
void CokeTableProcessor::OnProcessEnd() {
    if (GameObject* tray = trayCola.get()) tray->SetActive(false);
    if (ParticleEffect* effect = eatParticle.get()) effect->Stop();
    ProcessableBaseClass::OnProcessEnd();
    SwitchState(ProcessableStates::WaitingCustomerState);
}

void CokeTableProcessor::Register(TypeRegistry& registry) {
    registry.Behaviour<CokeTableProcessor>("CokeTableProcessor")
        .Inherits<ProcessableBaseClass>()
        .Field("eatParticle", &CokeTableProcessor::eatParticle)
        .Field("trayCola", &CokeTableProcessor::trayCola);
}

}  // namespace fizz
