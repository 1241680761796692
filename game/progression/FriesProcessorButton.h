// The upgrade controller of the fries tables: its track is saved under "FriedProcessor" and made
// when the scene starts, after it was first enabled and registered.
#pragma once

#include "game/progression/ButtonBaseClass.h"

namespace fizz {

class TypeRegistry;

class FriesProcessorButton final : public ButtonBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* PlayerPrefKey = "FriedProcessor";

protected:
    void Start() override { BuildTrack(PlayerPrefKey); }
};

}  // namespace fizz
