// The scene's customer template.
#include "game/simulation/SceneTemplateHolder.h"

#include "engine/core/Runtime.h"

namespace fizz {

SceneTemplateHolder* SceneTemplateHolder::Instance() { return SingleInstance<SceneTemplateHolder>(); }

}  // namespace fizz
