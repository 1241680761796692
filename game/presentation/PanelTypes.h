// Registration of the station panel's handler and the notice panels with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

void RegisterPanelTypes(TypeRegistry& registry);

}  // namespace fizz
