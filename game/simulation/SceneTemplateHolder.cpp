// The scene's customer template.
#include "game/simulation/SceneTemplateHolder.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

SceneTemplateHolder* SceneTemplateHolder::Instance() { return SingleInstance<SceneTemplateHolder>(); }

void SceneTemplateHolder::Register(TypeRegistry& registry) {
    registry.Behaviour<SceneTemplateHolder>("SceneTemplateHolder")
        .Field("CustomerTemplate", &SceneTemplateHolder::CustomerTemplate);
}

}  // namespace fizz
