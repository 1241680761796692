// The base of the designer-placed change actions: small data assets that the milestones, the
// tutorial steps and the shop offers run from their lists.
#pragma once

#include <string>

#include "engine/core/Asset.h"

namespace fizz {

class TypeRegistry;

class OnChangeAction : public Asset {
public:
    static void Register(TypeRegistry& registry);

    // The notice a station upgrade controller shows after running this at a milestone; "" for
    // none. Other runners ignore it.
    std::string UpgradeNotification;

    // Keeps no state, so one asset may stand in several lists and runs the same from each.
    virtual void OnActionChanged() = 0;
};

}  // namespace fizz
