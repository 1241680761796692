// The upgrade controller of the cola tables: its track is saved under "CokeProcessor" and made
// when the scene starts, after it was first enabled and registered.
#pragma once

#include "game/progression/ButtonBaseClass.h"

namespace fizz {

class TypeRegistry;

class CokeProcessor final : public ButtonBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* PlayerPrefKey = "CokeProcessor";

protected:
    void Start() override { BuildTrack(PlayerPrefKey); }
};

}  // namespace fizz
