// The burger table's eating and cleaning cycle and its dirty props.
#include "game/simulation/BurgerTableProcessable.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/PlayStats.h"

namespace fizz {

namespace {

void Show(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// Takes the chair's pose once, before any customer has pushed it; CleanTable brings the chair back
// to exactly this pose. Without a chair both values stay zero, and the two methods that move the
// chair return before using them.
void BurgerTableProcessable::Start() {
    if (GameObject* chair = chairObj.get()) {
        chairStPos = chair->transform().position();
        chairStRot = chair->transform().eulerAngles();
    }
}

void BurgerTableProcessable::OnCustomerArrives() {
    ProcessableBaseClass::OnCustomerArrives();
    if (ParticleEffect* effect = eatingParticle.get()) effect->Play();
    Show(burgerTray, true);
}

void BurgerTableProcessable::OnWorkerArrives() {
    ProcessableBaseClass::OnWorkerArrives();
    if (ParticleEffect* effect = cleanParticle.get()) effect->Play();
}

// The base runs first, and the branch is chosen by the state it leaves behind. Eating leads to a
// dirty table, cleaning to a free one and a counted cleaning; a process that ends in any other
// state changes nothing more here.
void BurgerTableProcessable::OnProcessEnd() {
    ProcessableBaseClass::OnProcessEnd();
    if (GetState() == ProcessableStates::OnCustomerUpdate) {
        if (ParticleEffect* effect = eatingParticle.get()) effect->Stop();
        SwitchState(ProcessableStates::WaitingWorkerState);
        DirtyTable();
    } else if (GetState() == ProcessableStates::OnWorkerUpdate) {
        SwitchState(ProcessableStates::WaitingCustomerState);
        CleanTable();
        if (PlayStats* stats = PlayStats::Current()) ++stats->cleanings;
    }
}

// The trays are swapped before the chair is looked up, so a table without a chair still shows its
// leftovers.
void BurgerTableProcessable::DirtyTable() {
    Show(burgerTray, false);
    Show(dirtyTray, true);
    GameObject* chair = chairObj.get();
    if (!chair) return;
    Random& random = runtime().random();
    // The two offsets are drawn separately, so the chair lands in a square, up to about 0.57 away
    // along the diagonal. A chair at x 2.0, z 3.0 with draws 0.3 and -0.1 slides to x 2.3, z 2.9
    // at the same height.
    const float x = random.Range(-chairOffsetRange, chairOffsetRange);
    const float z = random.Range(-chairOffsetRange, chairOffsetRange);
    // The push starts from wherever the chair stands now; the turn is always from where it began.
    Transform& t = chair->transform();
    runtime().tweens().Move(t, t.position() + glm::vec3(x, 0.0f, z), chairMoveSeconds);
    // Added to the starting angle: a chair that began at 90 degrees and draws -30 turns to 60,
    // however it was turned before.
    const float yaw = random.Range(-chairYawRange, chairYawRange);
    runtime().tweens().Rotate(t, chairStRot + glm::vec3(0.0f, yaw, 0.0f), chairMoveSeconds);
}

// Both tweens aim at the stored pose rather than undoing the last push, so offsets can't add up
// over many customers. OnProcessEnd has already set the table to wait for a customer, so it counts
// as free while the chair still slides for 0.6 s.
void BurgerTableProcessable::CleanTable() {
    if (ParticleEffect* effect = cleanParticle.get()) effect->Stop();
    Show(dirtyTray, false);
    GameObject* chair = chairObj.get();
    if (!chair) return;
    runtime().tweens().Move(chair->transform(), chairStPos, chairMoveSeconds);
    runtime().tweens().Rotate(chair->transform(), chairStRot, chairMoveSeconds);
}

// The chair's stored pose isn't registered, since Start fills it in from the chair itself.
void BurgerTableProcessable::Register(TypeRegistry& registry) {
    registry.Behaviour<BurgerTableProcessable>("BurgerTableProcessable")
        .Inherits<ProcessableBaseClass>()
        .Field("cleanParticle", &BurgerTableProcessable::cleanParticle)
        .Field("eatingParticle", &BurgerTableProcessable::eatingParticle)
        .Field("dirtyTray", &BurgerTableProcessable::dirtyTray)
        .Field("burgerTray", &BurgerTableProcessable::burgerTray)
        .Field("chairObj", &BurgerTableProcessable::chairObj);
}

}  // namespace fizz
