// A due local notification, shown as the phone would: a card sliding up from the bottom edge for
// a few seconds with its title and text, where the game's interface has nothing.
#include "apps/client/ui/NotificationToast.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace fizz::client {

NotificationToast::Card NotificationToast::Layout(glm::ivec2 screen) {
    // The game keeps its buttons, money bar and notices along the top and the sides, on every
    // screen shape; the bottom edge holds only the world (the street in front of the restaurant),
    // so the card goes there. It scales as the game's interface does (halfway between matching
    // the width and the height of a 1080x1920 screen), so it is the same size beside the HUD on a
    // phone and in a wide window, and low enough to stay clear of the opening card's lower edge.
    const glm::vec2 s(screen);
    const float unit = std::sqrt(std::max(s.x, 1.0f) / 1080.0f * std::max(s.y, 1.0f) / 1920.0f);
    const float margin = 24.0f * unit;
    const glm::vec2 size{std::min(1016.0f * unit, s.x - 2.0f * margin), 200.0f * unit};
    return {{0.5f * (s.x - size.x), margin}, size, unit};
}

void NotificationToast::Push(const std::string& title, const std::string& text, double now) {
    queue_.push_back({title, text, queue_.empty() ? now : -1.0});
}

void NotificationToast::Build(glm::ivec2 screen, double now, UiLayers& layers) {
    // One at a time: the next one starts when the shown one has gone.
    while (!queue_.empty() && queue_.front().since >= 0.0 && now - queue_.front().since > kShowSeconds) {
        queue_.pop_front();
        if (!queue_.empty()) queue_.front().since = now;
    }
    if (queue_.empty()) return;
    if (queue_.front().since < 0.0) queue_.front().since = now;
    const Shown& shown = queue_.front();
    const float t = static_cast<float>(now - shown.since);
    // Slides in over a quarter second and out over the last quarter.
    const float slide = std::clamp(std::min(t, static_cast<float>(kShowSeconds) - t) / 0.25f, 0.0f, 1.0f);
    const Card full = Layout(screen);
    const float unit = full.unit;
    const glm::vec2 size = full.size;
    const glm::vec2 min{full.min.x, full.min.y - (size.y + full.min.y) * (1.0f - slide)};
    const glm::vec2 s(screen);

    UiLayer& layer = layers.Add();
    layer.transform = glm::ortho(0.0f, s.x, 0.0f, s.y);
    UiQuad card;
    card.min = min;
    card.size = size;
    card.color = {0.98f, 0.98f, 1.0f, 0.97f};
    card.cornerRadius = 44.0f * unit;
    layer.quads.push_back(card);
    UiQuad title = card;
    title.min = min + glm::vec2(48.0f * unit, size.y * 0.5f);
    title.size = {size.x - 96.0f * unit, size.y * 0.4f};
    title.color = {0.1f, 0.1f, 0.15f, 1.0f};
    title.text = shown.title;
    title.fontSize = 52.0f * unit;
    title.bold = true;
    title.align = 0;
    title.cornerRadius = 0.0f;
    layer.quads.push_back(title);
    UiQuad body = title;
    body.min = min + glm::vec2(48.0f * unit, size.y * 0.12f);
    body.text = shown.text;
    body.fontSize = 44.0f * unit;
    body.bold = false;
    body.color = {0.25f, 0.25f, 0.3f, 1.0f};
    layer.quads.push_back(body);
}

}  // namespace fizz::client
