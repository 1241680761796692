// The Recast/Detour navigation backend. Only this folder sees Recast's headers; programs that
// link fizz_nav_recast hand CreateRecastNavSurface to the runtime as its NavSurfaceFactory.
#pragma once

#include <memory>

#include "engine/navigation/NavSurface.h"

namespace fizz {

std::unique_ptr<NavSurface> CreateRecastNavSurface();

}  // namespace fizz
