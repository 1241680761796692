// Data assets: designer data loaded from scene files ("asset:name"), one shared instance per name
// per loaded scene, living as long as the scene.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Object.h"

namespace fizz {

struct FragmentPlan;

class Asset : public Object {
public:
    std::string name;
    // Called once after the asset's fields were read, before any behaviour of the scene runs.
    virtual void OnLoaded() {}
};

// A scene-file fragment ("template:name"); making a copy builds a fresh set of objects from it.
struct Template {
    std::string name;
    std::string file;     // where it was read from, for messages
    std::string pointer;  // JSON pointer of the fragment in that file
    nlohmann::json fragment;
    // The fragment read once, on the first copy (see engine/scenefile/FragmentPlan.h).
    mutable std::shared_ptr<const FragmentPlan> plan;
};

}  // namespace fizz
