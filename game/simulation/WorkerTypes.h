// Registers the worker and the three table kinds with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

// Call after the simulation's own types: the tables take the station base's fields.
void RegisterWorkerTypes(TypeRegistry& registry);

}  // namespace fizz
