// A material: named colour properties ("_HeightFogColor", "_SkyTint", ...) shared by every model
// and sky that uses it, so setting one recolours them all.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace fizz {

struct MaterialColor {
    std::string name;
    glm::vec4 color{1.0f};
};

class Material final : public Asset {
public:
    std::vector<MaterialColor> colors;

    void SetColor(const std::string& property, glm::vec4 color);
    // (0, 0, 0, 0) for a property the material does not have.
    glm::vec4 GetColor(const std::string& property) const;
    bool HasColor(const std::string& property) const;
};

}  // namespace fizz
