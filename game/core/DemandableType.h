// The demand kinds a customer can take on and a station can serve; the values are saved data
// and scene-file numbers, so they never change.
#pragma once

namespace fizz {

class TypeRegistry;

enum class DemandableType { nullType = 0, Cola = 1, Burger = 2, Fries = 3 };

// Makes the kinds known to scene files by name.
void RegisterDemandableType(TypeRegistry& registry);

}  // namespace fizz
