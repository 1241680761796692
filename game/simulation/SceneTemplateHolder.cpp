// The scene's customer template.
#include "game/simulation/SceneTemplateHolder.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/CustomerCaller.h"

namespace fizz {

// Passes the scene's customer template to CustomerCaller when the behaviour starts, so pool
// storage is reserved during loading and not in play. With no template set, Start reserves
// nothing.
SceneTemplateHolder* SceneTemplateHolder::Instance() { return SingleInstance<SceneTemplateHolder>(); }

void SceneTemplateHolder::Start() {
    if (CustomerTemplate) CustomerCaller::ReservePools(scene(), *CustomerTemplate);
}

void SceneTemplateHolder::Register(TypeRegistry& registry) {
    registry.Behaviour<SceneTemplateHolder>("SceneTemplateHolder")
        .Field("CustomerTemplate", &SceneTemplateHolder::CustomerTemplate);
}

}  // namespace fizz
