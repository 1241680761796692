// The rating card: sized from the screen's shorter side so it reads the same on a phone and in a
// wide window.
#include "apps/client/ui/RatingOverlay.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/services/RatingPopup.h"
#include "apps/client/ui/OverlayQuads.h"

namespace fizz::client {
namespace {

// Draws the rating card over a dimmed screen and dismisses the popup when a release lands on
// either answer. CardOf derives the card and its scale from the screen, and Layout places the two
// buttons inside that card. Build and Handle both go through Layout, so the tappable rectangles
// are the drawn ones, edges included. The popup itself holds whether the card shows; nothing is
// stored here.
bool Inside(glm::vec2 p, glm::vec2 min, glm::vec2 size) {
    const glm::vec2 rel = p - min;
    return rel.x >= 0 && rel.y >= 0 && rel.x <= size.x && rel.y <= size.y;
}

// A rectangle from its bottom-left corner, with the pixels that one unit of the 540x960 design
// takes.
struct Card {
    glm::vec2 min, size;
    float unit;
};

Card CardOf(glm::ivec2 screen) {
    const glm::vec2 s(screen);
    // The smaller ratio keeps the card within both dimensions: 1920x1080 gives 1.125, so a card of
    // 495 by 337.5 pixels.
    const float unit = std::min(s.x / 540.0f, s.y / 960.0f);
    const glm::vec2 size{440.0f * unit, 300.0f * unit};
    return {(s - size) * 0.5f, size, unit};
}

}  // namespace

RatingOverlay::Answers RatingOverlay::Layout(glm::ivec2 screen) {
    const Card c = CardOf(screen);
    const glm::vec2 button{180.0f * c.unit, 64.0f * c.unit};
    const float y = c.min.y + 28.0f * c.unit;
    // Equal gaps left of, between and right of the buttons: (440 - 360) / 3, about 26.7 units
    // each.
    const float gap = (c.size.x - 2.0f * button.x) / 3.0f;
    return {{c.min.x + gap, y}, button, {c.min.x + 2.0f * gap + button.x, y}, button};
}

void RatingOverlay::Build(const LocalRatingPopup& popup, glm::ivec2 screen, UiLayers& layers) {
    if (!popup.IsShowing()) return;
    const glm::vec2 s(screen);
    UiLayer& layer = layers.Add();
    layer.transform = glm::ortho(0.0f, s.x, 0.0f, s.y);
    const Card c = CardOf(screen);
    const float u = c.unit;
    // Quads go in back to front: the dimming first, then the card, then what lies on it.
    layer.quads.push_back(OverlayBox({0, 0}, s, {0.0f, 0.0f, 0.0f, 0.55f}));
    layer.quads.push_back(OverlayBox(c.min, c.size, {1.0f, 0.973f, 0.882f, 1.0f}, 32.0f * u));
    // Offsets count up from the card's bottom edge. Of its 300 units the title takes 210 to 270,
    // the stars 150 to 200, the line below them 108 to 148 and the buttons 28 to 92, so none
    // overlap.
    layer.quads.push_back(OverlayText(c.min + glm::vec2(0, 210.0f * u), {c.size.x, 60.0f * u}, "Enjoying Fizzwright?", 34.0f * u,
                               {0.306f, 0.204f, 0.18f, 1.0f}, true));
    layer.quads.push_back(OverlayText(c.min + glm::vec2(0, 150.0f * u), {c.size.x, 50.0f * u}, "\u2605\u2605\u2605\u2605\u2605",
                               40.0f * u, {1.0f, 0.757f, 0.027f, 1.0f}, true));
    layer.quads.push_back(OverlayText(c.min + glm::vec2(0, 108.0f * u), {c.size.x, 40.0f * u}, "Tell us with a rating",
                               24.0f * u, {0.553f, 0.431f, 0.388f, 1.0f}, false));
    const Answers a = Layout(screen);
    layer.quads.push_back(OverlayBox(a.rateMin, a.rateSize, {0.263f, 0.627f, 0.278f, 1.0f}, 24.0f * u));
    layer.quads.push_back(OverlayText(a.rateMin, a.rateSize, "Rate now", 28.0f * u, {1, 1, 1, 1}, true));
    layer.quads.push_back(OverlayBox(a.laterMin, a.laterSize, {0.62f, 0.62f, 0.62f, 1.0f}, 24.0f * u));
    layer.quads.push_back(OverlayText(a.laterMin, a.laterSize, "Not now", 28.0f * u, {1, 1, 1, 1}, true));
}

bool RatingOverlay::Handle(LocalRatingPopup& popup, const std::vector<PointerEvent>& events, glm::ivec2 screen) {
    if (!popup.IsShowing()) return false;
    const Answers a = Layout(screen);
    for (const auto& e : events) {
        if (e.down) continue;
        // Either answer closes the popup: the local provider has no store page to open.
        if (Inside(e.position, a.rateMin, a.rateSize) || Inside(e.position, a.laterMin, a.laterSize)) popup.Dismiss();
    }
    // Taken even when no button was hit, so a tap beside the answers leaves the card up.
    return true;
}

}  // namespace fizz::client
