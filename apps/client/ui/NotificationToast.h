// A due local notification, shown as the phone would: a card sliding up from the bottom edge for
// a few seconds with its title and text, where the game's interface has nothing.
#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "apps/client/render/DrawList.h"

namespace fizz::client {

class NotificationToast {
public:
    static constexpr double kShowSeconds = 4.0;

    // The card's rectangle when fully in, in screen pixels from the bottom left.
    struct Card {
        glm::vec2 min, size;
        float unit;  // pixels per unit of the game's 1080x1920 interface
    };
    static Card Layout(glm::ivec2 screen);

    void Push(const std::string& title, const std::string& text, double now);
    void Build(glm::ivec2 screen, double now, UiLayers& layers);

private:
    struct Shown {
        std::string title, text;
        double since = 0.0;
    };
    std::deque<Shown> queue_;
};

}  // namespace fizz::client
