// A due local notification, shown as the phone would: a card sliding in at the top of the screen
// for a few seconds with its title and text.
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
