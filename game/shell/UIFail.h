// The level-failed panel: its emoji shakes while it shows.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace fizz {

class TypeRegistry;

class UIFail : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float kPunchSeconds = 50.0f;

    Ref<GameObject> emoji;

protected:
    void OnEnable() override;
};

}  // namespace fizz
