#include "engine/core/Behaviour.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneHooks.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

Runtime& Behaviour::runtime() const { return scene().runtime(); }
const Time& Behaviour::time() const { return runtime().time(); }

void Behaviour::SetEnabled(bool value) {
    if (enabledSelf_ == value) return;
    enabledSelf_ = value;
    if (!created_ || !SceneHooks::Live(gameObject())) return;
    if (value) SceneHooks::Enable(*this);
    else SceneHooks::Disable(*this, false);
}

const std::string& Behaviour::TypeName() const { return runtime().types().NameOf(*this); }

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy() || destroying_) {
        runtime().console().Log("A routine could not be started: \"" + gameObject().name + "\" is inactive");
        return {};
    }
    return runtime().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { runtime().routines().Stop(handle); }
void Behaviour::StopAllRoutines() { runtime().routines().StopAllOf(*this); }

void Behaviour::Destroy() {
    if (destroying_ || !IsAlive()) return;
    destroying_ = true;
    runtime().QueueDestroy(*this);
}

}  // namespace fizz
