// The local ad provider's advertisements as the player sees them: a full-screen ad with a
// countdown and a close button, and banners along the screen's edge. While a full-screen ad is
// up it takes every tap: the close button closes it, anywhere else counts as a tap on the ad.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "apps/client/platform/Platform.h"
#include "apps/client/render/DrawList.h"

namespace fizz {
class LocalAdMediation;
}

namespace fizz::client {

class AdOverlay {
public:
    // Appends the ad's layer (drawn over everything) when an ad or a banner shows.
    static void Build(const LocalAdMediation& ads, glm::ivec2 screen, UiLayers& layers);
    // Takes the pointer events while a full-screen ad shows; returns true when it took them.
    static bool Handle(LocalAdMediation& ads, const std::vector<PointerEvent>& events, glm::ivec2 screen);
    // The close button's rectangle in screen pixels (bottom-left origin).
    static void CloseButton(glm::ivec2 screen, glm::vec2& min, glm::vec2& size);
};

}  // namespace fizz::client
