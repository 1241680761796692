// The fries table's serving cycle.
#include "game/simulation/FriesTableProcessor.h"

namespace fizz {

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
    SwitchState(ProcessableStates::WaitingCustomerState);
}

}  // namespace fizz
