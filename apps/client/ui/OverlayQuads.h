// The two pieces the client's own overlays (the ads, the rating popup) build their cards from: a
// box, plain or rounded, and a line of text laid out in a box.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "apps/client/render/DrawList.h"

namespace fizz::client {

inline UiQuad OverlayBox(glm::vec2 min, glm::vec2 size, glm::vec4 color, float corner = 0.0f) {
    UiQuad q;
    q.min = min;
    q.size = size;
    q.color = color;
    q.cornerRadius = corner;
    return q;
}

inline UiQuad OverlayText(glm::vec2 min, glm::vec2 size, std::string_view text, float fontSize, glm::vec4 color,
                          bool bold = false) {
    UiQuad q = OverlayBox(min, size, color);
    q.text = text;
    q.fontSize = fontSize;
    q.bold = bold;
    return q;
}

}  // namespace fizz::client
