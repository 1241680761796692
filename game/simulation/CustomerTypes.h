// Registration of the customers, the customer stand and the passers-by with the scene-file loader.
#pragma once

namespace fizz {

class TypeRegistry;

// Needs the station base registered first (it takes over its fields).
void RegisterCustomerTypes(TypeRegistry& registry);

}  // namespace fizz
