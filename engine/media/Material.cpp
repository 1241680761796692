// Named colour properties of a material.
#include "engine/media/Material.h"

namespace fizz {

// Overwrites the first entry whose name matches exactly and appends when none does, so setting a
// property twice adds no second entry.
void Material::SetColor(const std::string& property, glm::vec4 color) {
    for (MaterialColor& c : colors) {
        if (c.name == property) {
            c.color = color;
            return;
        }
    }
    colors.push_back(MaterialColor{property, color});
}

glm::vec4 Material::GetColor(const std::string& property) const {
    for (const MaterialColor& c : colors) {
        if (c.name == property) return c.color;
    }
    // A stored (0, 0, 0, 0) looks the same; HasColor tells the two apart.
    return glm::vec4(0.0f);
}

bool Material::HasColor(const std::string& property) const {
    for (const MaterialColor& c : colors) {
        if (c.name == property) return true;
    }
    return false;
}

}  // namespace fizz
