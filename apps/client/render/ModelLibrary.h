// The low-poly models of content/models: each a list of coloured boxes, cylinders and spheres.
// A part marked "tint" takes the colour of the object that shows the model (a customer's shirt).
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "apps/client/render/Shapes.h"

namespace fizz::client {

struct ModelPart {
    Shape shape = Shape::Box;
    glm::vec3 position{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    glm::vec4 color{1.0f};
    bool tint = false;
    glm::mat4 local{1.0f};  // the unit shape to the model's space: position, rotation and size together
};

struct Model {
    std::vector<ModelPart> parts;
    float shadowRadius = 0.0f;  // 0: no blob shadow
    // A sphere round every part, in the model's space (for leaving out what the camera cannot see).
    glm::vec3 boundsCenter{0.0f};
    float boundsRadius = 0.0f;
};

class ModelLibrary {
public:
    // Reads every content/models/*.json under the content root. Errors name the file, the JSON
    // pointer and the reason; a broken model is left out and the rest still load.
    void LoadFolder(const std::string& folder, std::vector<std::string>& errors);
    // Parses one model document (exposed for tests).
    static bool Parse(const std::string& file, const std::string& text, Model& out, std::vector<std::string>& errors);

    const Model* Find(const std::string& name) const;
    size_t size() const { return models_.size(); }

private:
    std::map<std::string, Model> models_;
};

// Sets each part's `local` matrix and the model's bounding sphere from its parts.
void FinishModel(Model& model);

// "#RRGGBB" or "#RRGGBBAA", or [r, g, b(, a)] in 0..1.
bool ParseColor(const std::string& text, glm::vec4& out);

}  // namespace fizz::client
