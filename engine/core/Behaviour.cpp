// The behaviour's own calls; every hook and flag goes through the lifecycle.
#include "engine/core/Behaviour.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

const Time& Behaviour::time() const { return runtime_->time(); }

void Behaviour::Update() { state_.noFrameHook = true; }

void Behaviour::SetEnabled(bool value) {
    if (enabledSelf_ == value) return;
    // Before it is attached (a scene file's "enabled": false) there is nothing to run.
    if (!gameObject_) {
        enabledSelf_ = value;
        return;
    }
    runtime().lifecycle().SetEnabled(*this, value);
}

const std::string& Behaviour::TypeName() const { return runtime().types().NameOf(*this); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy() || runtime().lifecycle().IsDestroying(*this)) {
        runtime().console().Log("A routine could not be started: \"" + gameObject().name + "\" is inactive");
        return {};
    }
    return runtime().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { runtime().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { runtime().routines().StopAllOf(*this); }

void Behaviour::Destroy() {
    if (!IsAlive()) return;
    runtime().lifecycle().Destroy(*this);
}

}  // namespace fizz
