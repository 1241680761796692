// validate's check of the unlock graph across the scenes of a game: unique unlocker keys, names
// that point at real objects and unlockers, every unlocker offered by something, none its own next.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scenefile/LoadError.h"

namespace fizz {

class TypeRegistry;

struct SceneDocument {
    std::string file;            // as the scene loader names it in its errors
    const nlohmann::json* doc;   // the parsed scene file; null when it did not read
};

// The problems of each scene, in the order of `scenes`. Works on the files, not on running
// scenes, so each problem carries the JSON pointer of the field at fault.
std::vector<std::vector<LoadError>> CheckUnlockGraph(const std::vector<SceneDocument>& scenes,
                                                     const TypeRegistry& types);

}  // namespace fizz
