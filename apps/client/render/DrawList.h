// What one frame shows, gathered from the scene: the camera, the merged scenery in view, the
// other model parts as instances by shape, blob shadows, effect bursts and the interface layers.
// The renderer draws it and knows nothing of the scene itself.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "apps/client/render/Shapes.h"

namespace fizz::client {

// One model part drawn instanced: where it stands, how its normals turn, its colour.
struct PartInstance {
    glm::mat4 world{1.0f};
    glm::mat3 normalMatrix{1.0f};  // inverse transpose of world's upper 3x3
    glm::vec4 color{1.0f};
};

// A blob shadow on the floor: centre x, centre z and the side of its square.
struct ShadowInstance {
    glm::vec2 center{0.0f};
    float side = 0.0f;
    float unused = 0.0f;  // keeps the instance a vec4
};

// A vertex of merged scenery, already in world space.
struct SceneryVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

// The still models of one patch of ground merged into one triangle list.
struct SceneryMesh {
    std::vector<SceneryVertex> vertices;
    glm::vec3 min{0.0f}, max{0.0f};  // bounds of the vertices
    uint64_t build = 0;              // differs for every build of every mesh: the renderer re-uploads on change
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
// canvas units for world canvases. A quad with text shows the text over its rectangle. The text
// is a view: of the label it came from, or of a string its layer list keeps for the frame.
struct UiQuad {
    glm::vec2 min{0.0f};
    glm::vec2 size{1.0f};
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    QuadFill fill = QuadFill::None;
    float fillAmount = 1.0f;
    std::string_view text;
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

// The frame's interface layers in drawing order. Cleared layers keep their room for the next
// frame, so a steady frame allocates nothing here.
class UiLayers {
public:
    // A fresh, empty layer at the end.
    UiLayer& Add();
    void RemoveLast() { --count_; }
    void Clear();
    // Keeps a string the frame's quads show (one made up for the frame, such as a countdown).
    std::string_view Keep(std::string text);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    UiLayer& operator[](size_t i) { return layers_[i]; }
    const UiLayer& operator[](size_t i) const { return layers_[i]; }
    UiLayer& back() { return layers_[count_ - 1]; }
    const UiLayer* begin() const { return layers_.data(); }
    const UiLayer* end() const { return layers_.data() + count_; }

private:
    std::vector<UiLayer> layers_;
    size_t count_ = 0;
    std::deque<std::string> kept_;
};

struct DrawList {
    static constexpr glm::vec4 kDefaultSky{0.55f, 0.78f, 0.92f, 1.0f};
    static constexpr glm::vec3 kDefaultLight{-0.35f, -1.0f, -0.45f};

    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec4 sky = kDefaultSky;
    glm::vec3 lightDirection = kDefaultLight;
    std::vector<const SceneryMesh*> scenery;           // the merged meshes in view
    std::array<std::vector<PartInstance>, kShapeCount> parts;  // by Shape
    std::vector<ShadowInstance> shadows;
    std::vector<BurstDraw> bursts;
    UiLayers layers;  // world canvases first, then screen canvases by sort order

    // Empties the list for the next frame, keeping its room.
    void Clear();
};

}  // namespace fizz::client
