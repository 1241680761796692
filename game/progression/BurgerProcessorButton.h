// The upgrade controller of the burger tables: its track is saved under "BurgerProcessor" and made
// when its object is created, before it is first enabled.
#pragma once

#include "game/progression/ButtonBaseClass.h"

namespace fizz {

class TypeRegistry;

class BurgerProcessorButton final : public ButtonBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* PlayerPrefKey = "BurgerProcessor";

protected:
    void Awake() override { BuildTrack(PlayerPrefKey); }
};

}  // namespace fizz
