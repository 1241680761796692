// The pictures of content/sprites: flat 2D icons (a burger, fries, a cola, a coin, an arrow)
// drawn from rounded rectangles in the unit square, so the game needs no image files.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

namespace fizz::client {

struct SpriteShape {
    glm::vec2 min{0.0f};
    glm::vec2 size{1.0f};
    float corner = 0.0f;  // fraction of the shorter side: 0.5 makes a circle or a pill
    glm::vec4 color{1.0f};
};

struct Sprite {
    std::vector<SpriteShape> shapes;
};

class SpriteLibrary {
public:
    // Reads every content/sprites/*.json; errors name the file, the JSON pointer and the reason.
    void LoadFolder(const std::string& folder, std::vector<std::string>& errors);
    static bool Parse(const std::string& file, const std::string& text, Sprite& out, std::vector<std::string>& errors);
    const Sprite* Find(const std::string& name) const;

private:
    std::map<std::string, Sprite> sprites_;
};

}  // namespace fizz::client
