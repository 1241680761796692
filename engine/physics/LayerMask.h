// A set of the named layers of game.json, for filtering raycasts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fizz {

struct GameConfig;

struct LayerMask {
    static constexpr int kMaxLayers = 32;

    // Every layer: what a raycast tests when it is given no mask.
    uint32_t value = 0xFFFFFFFFu;

    static LayerMask Everything() { return LayerMask{}; }
    static LayerMask Nothing() { return LayerMask{0u}; }
    // The layers named; a name that is not in the config's layer list (or whose index does not
    // fit in a mask) is left out and, when `unknown` is given, appended to it for a clear message.
    static LayerMask FromNames(const GameConfig& config, const std::vector<std::string>& names,
                               std::vector<std::string>* unknown = nullptr);

    bool Contains(int layer) const {
        return layer >= 0 && layer < kMaxLayers && ((value >> static_cast<unsigned>(layer)) & 1u) != 0;
    }
};

}  // namespace fizz
