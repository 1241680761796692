// A due local notification, shown as the phone would: a card sliding in at the top of the screen
// for a few seconds with its title and text.
#include "apps/client/ui/NotificationToast.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace fizz::client {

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
    const glm::vec2 s(screen);
    const float unit = s.x / 540.0f;
    const glm::vec2 size{s.x - 32.0f * unit, 110.0f * unit};
    const glm::vec2 min{16.0f * unit, s.y - (size.y + 16.0f * unit) * slide};

    UiLayer& layer = layers.Add();
    layer.transform = glm::ortho(0.0f, s.x, 0.0f, s.y);
    UiQuad card;
    card.min = min;
    card.size = size;
    card.color = {0.98f, 0.98f, 1.0f, 0.97f};
    card.cornerRadius = 22.0f * unit;
    layer.quads.push_back(card);
    UiQuad title = card;
    title.min = min + glm::vec2(24.0f * unit, size.y * 0.5f);
    title.size = {size.x - 48.0f * unit, size.y * 0.4f};
    title.color = {0.1f, 0.1f, 0.15f, 1.0f};
    title.text = shown.title;
    title.fontSize = 26.0f * unit;
    title.bold = true;
    title.align = 0;
    title.cornerRadius = 0.0f;
    layer.quads.push_back(title);
    UiQuad body = title;
    body.min = min + glm::vec2(24.0f * unit, size.y * 0.12f);
    body.text = shown.text;
    body.fontSize = 22.0f * unit;
    body.bold = false;
    body.color = {0.25f, 0.25f, 0.3f, 1.0f};
    layer.quads.push_back(body);
}

}  // namespace fizz::client
