// The cola table's serving cycle.
#include "game/simulation/CokeTableProcessor.h"

namespace fizz {

void CokeTableProcessor::OnCustomerArrives() {
    ProcessableBaseClass::OnCustomerArrives();
    SwitchState(ProcessableStates::WaitingWorkerState);
}

void CokeTableProcessor::OnWorkerArrives() {
    ProcessableBaseClass::OnWorkerArrives();
    if (GameObject* tray = trayCola.get()) tray->SetActive(true);
    if (ParticleEffect* effect = eatParticle.get()) effect->Play();
}

void CokeTableProcessor::OnProcessEnd() {
    if (GameObject* tray = trayCola.get()) tray->SetActive(false);
    if (ParticleEffect* effect = eatParticle.get()) effect->Stop();
    ProcessableBaseClass::OnProcessEnd();
    SwitchState(ProcessableStates::WaitingCustomerState);
}

}  // namespace fizz
