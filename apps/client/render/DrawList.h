// What one frame shows, gathered from the scene: the camera, the models, the effect bursts and
// the widget quads. The renderer draws it and knows nothing of the scene itself.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace fizz::client {

struct Model;

struct ModelDraw {
    const Model* model = nullptr;
    glm::mat4 world{1.0f};
    glm::vec4 tint{1.0f};
};

// A particle effect while it plays: a ring of little cubes flying out and fading.
struct BurstDraw {
    glm::vec3 position{0.0f};
    float progress = 0.0f;  // 0..1 of its duration
    glm::vec4 color{1.0f, 0.85f, 0.2f, 1.0f};
    float size = 1.0f;
};

enum class QuadFill { None, Horizontal, Vertical, Radial };

// A rectangle of the interface in its layer's units (y up): screen pixels for screen canvases,
// canvas units for world canvases. A quad with text shows the text over its rectangle.
struct UiQuad {
    glm::vec2 min{0.0f};
    glm::vec2 size{1.0f};
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    QuadFill fill = QuadFill::None;
    float fillAmount = 1.0f;
    std::string text;
    float fontSize = 0.0f;
    bool bold = false;
    int align = 1;  // 0 left, 1 centre, 2 right
    glm::vec4 outline{0.0f};
};

struct UiLayer {
    glm::mat4 transform{1.0f};  // layer units to clip space
    float pixelsPerUnit = 1.0f;  // how many screen pixels one layer unit covers (crisp text)
    std::vector<UiQuad> quads;
};

struct DrawList {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec4 sky{0.55f, 0.78f, 0.92f, 1.0f};
    glm::vec3 lightDirection{-0.35f, -1.0f, -0.45f};
    std::vector<ModelDraw> models;
    std::vector<BurstDraw> bursts;
    std::vector<UiLayer> layers;  // world canvases first, then screen canvases by sort order
};

}  // namespace fizz::client
