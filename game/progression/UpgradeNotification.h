// The change action that does nothing itself: it exists to carry a milestone's notice text.
#pragma once

#include "game/progression/OnChangeAction.h"

namespace fizz {

class TypeRegistry;

class UpgradeNotification final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override {}
};

}  // namespace fizz
