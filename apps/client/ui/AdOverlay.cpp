// The local ad provider's advertisements as the player sees them: a full-screen ad with a
// countdown and a close button, and banners along the screen's edge. While a full-screen ad is
// up it takes every tap: the close button closes it, anywhere else counts as a tap on the ad.
#include "apps/client/ui/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/services/LocalAdMediation.h"
#include "apps/client/ui/OverlayQuads.h"

namespace fizz::client {

// Turns the provider's current ads into quads, and pointer releases into calls back to it. Build
// only reads the provider; Handle is what sends it RequestClose or Click. Both take the close
// button's square from CloseButton, so the drawn button and the tappable one match as long as they
// get the same screen size. Coordinates are screen pixels from the bottom left, and nothing is
// kept between calls.
void AdOverlay::CloseButton(glm::ivec2 screen, glm::vec2& min, glm::vec2& size) {
    const float side = std::max(44.0f, static_cast<float>(screen.x) * 0.11f);
    size = {side, side};
    // The corner is 1.3 sides in from the right and top edges, which leaves a margin of 0.3 sides.
    // On a 540 pixel wide screen the side is 59.4 and the margin about 17.8.
    min = {static_cast<float>(screen.x) - side * 1.3f, static_cast<float>(screen.y) - side * 1.3f};
}

void AdOverlay::Build(const LocalAdMediation& ads, glm::ivec2 screen, UiLayers& layers) {
    const glm::vec2 s(screen);
    UiLayer& layer = layers.Add();
    layer.transform = glm::ortho(0.0f, s.x, 0.0f, s.y);
    // Sizes follow the width alone: a banner is 50 pixels high at 540 wide and 100 at 1080.
    const float unit = s.x / 540.0f;

    for (const auto& banner : ads.Banners()) {
        if (!banner.loaded || !banner.visible) continue;
        const float h = 50.0f * unit;
        // With y growing upward, the top banner starts one height below the screen's top; every
        // other position ends up on the bottom edge.
        const float y = banner.position == BannerPosition::TopCenter ? s.y - h : 0.0f;
        const glm::vec4 color{std::clamp(banner.color.r / 255.0f, 0.0f, 1.0f), std::clamp(banner.color.g / 255.0f, 0.0f, 1.0f),
                              std::clamp(banner.color.b / 255.0f, 0.0f, 1.0f), 1.0f};
        layer.quads.push_back(OverlayBox({0, y}, {s.x, h}, color));
        layer.quads.push_back(OverlayText({0, y}, {s.x, h}, "Advertisement", 20.0f * unit, {0.35f, 0.35f, 0.4f, 1.0f}));
    }

    // Added after the banners in the same layer, so the full-screen ad covers them.
    if (const auto shown = ads.OnScreen()) {
        const bool rewarded = shown->format == AdFormat::Rewarded;
        layer.quads.push_back(OverlayBox({0, 0}, s, {0.1f, 0.11f, 0.16f, 0.96f}));
        const glm::vec2 card{s.x * 0.8f, s.y * 0.45f};
        const glm::vec2 cardMin = (s - card) * 0.5f;
        layer.quads.push_back(OverlayBox(cardMin, card, rewarded ? glm::vec4(0.98f, 0.75f, 0.18f, 1) : glm::vec4(0.3f, 0.65f, 0.95f, 1), 30.0f * unit));
        layer.quads.push_back(OverlayText(cardMin + glm::vec2(0, card.y * 0.55f), {card.x, card.y * 0.3f},
                                   rewarded ? "Rewarded ad" : "Advertisement", 44.0f * unit, {1, 1, 1, 1}, true));
        layer.quads.push_back(OverlayText(cardMin + glm::vec2(0, card.y * 0.3f), {card.x, card.y * 0.2f}, "Local test ad",
                                   28.0f * unit, {1, 1, 1, 0.9f}));
        // Held at zero once the hold time has passed; rounding up then shows 3 for 2.1 seconds
        // left, and 0 only when none remains.
        const double left = std::max(0.0, shown->holdSeconds - shown->secondsShown);
        // The quad holds just a view of its text, so the formatted string is handed to the layers
        // to outlive this call.
        const std::string_view countdown = layers.Keep(rewarded ? fmt::format("Reward in {} s", static_cast<int>(std::ceil(left)))
                                               : fmt::format("Closes in {} s", static_cast<int>(std::ceil(left))));
        layer.quads.push_back(OverlayText(cardMin + glm::vec2(0, card.y * 0.08f), {card.x, card.y * 0.18f}, countdown, 26.0f * unit,
                                   {1, 1, 1, 0.9f}));
        glm::vec2 closeMin, closeSize;
        CloseButton(screen, closeMin, closeSize);
        layer.quads.push_back(OverlayBox(closeMin, closeSize, {1, 1, 1, 0.9f}, closeSize.x * 0.5f));
        layer.quads.push_back(OverlayText(closeMin, closeSize, "X", closeSize.y * 0.5f, {0.1f, 0.11f, 0.16f, 1}, true));
    }
    // The layer was added before it was known whether anything shows. No other layer is added in
    // between, so the last one is still this one.
    if (layer.quads.empty()) layers.RemoveLast();
}

bool AdOverlay::Handle(LocalAdMediation& ads, const std::vector<PointerEvent>& events, glm::ivec2 screen) {
    if (!ads.OnScreen()) return false;
    glm::vec2 closeMin, closeSize;
    CloseButton(screen, closeMin, closeSize);
    for (const auto& e : events) {
        // Only releases act, so a press and its release count as one tap.
        if (e.down) continue;
        const glm::vec2 rel = e.position - closeMin;
        if (rel.x >= 0 && rel.y >= 0 && rel.x <= closeSize.x && rel.y <= closeSize.y) ads.RequestClose();
        else ads.Click();
    }
    return true;
}

}  // namespace fizz::client
