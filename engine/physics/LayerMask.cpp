// Layer names to mask bits.
#include "engine/physics/LayerMask.h"

#include "engine/scenefile/GameConfig.h"

namespace fizz {

// Resolves each name to its index in the config and sets that bit; index 3 adds 8. Repeated names
// change nothing, and an empty list gives a mask that matches no layer.
LayerMask LayerMask::FromNames(const GameConfig& config, const std::vector<std::string>& names,
                               std::vector<std::string>* unknown) {
    LayerMask mask = Nothing();
    for (const std::string& n : names) {
        int index = config.LayerIndex(n);
        if (index < 0 || index >= kMaxLayers) {
            if (unknown) unknown->push_back(n);
            continue;
        }
        mask.value |= 1u << static_cast<unsigned>(index);
    }
    return mask;
}

}  // namespace fizz
