// The local rating popup as the player sees it: a card over the dimmed game asking for a rating,
// with its two answers. While it is up it takes every tap, as the platforms' review prompts do.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "apps/client/platform/Platform.h"
#include "apps/client/render/DrawList.h"

namespace fizz {
class LocalRatingPopup;
}

namespace fizz::client {

class RatingOverlay {
public:
    // The two answers' rectangles in screen pixels (bottom-left origin).
    struct Answers {
        glm::vec2 rateMin, rateSize, laterMin, laterSize;
    };
    static Answers Layout(glm::ivec2 screen);
    // Appends the popup's layer while it shows.
    static void Build(const LocalRatingPopup& popup, glm::ivec2 screen, UiLayers& layers);
    // Takes the pointer events while the popup shows (an answer closes it); true when it took them.
    static bool Handle(LocalRatingPopup& popup, const std::vector<PointerEvent>& events, glm::ivec2 screen);
};

}  // namespace fizz::client
