// Clearing a frame's draw list without giving its room back.
#include "apps/client/render/DrawList.h"

namespace fizz::client {

// A slot left from an earlier frame is reused. Only when none is left does the vector grow, which
// can move the layers and end references from earlier calls.
UiLayer& UiLayers::Add() {
    if (count_ == layers_.size()) layers_.emplace_back();
    UiLayer& layer = layers_[count_++];
    layer.transform = glm::mat4(1.0f);
    layer.pixelsPerUnit = 1.0f;
    layer.quads.clear();
    return layer;
}

void UiLayers::Clear() {
    count_ = 0;
    kept_.clear();
}

// A deque does not move its strings as it grows, so earlier views hold until Clear.
std::string_view UiLayers::Keep(std::string text) { return kept_.emplace_back(std::move(text)); }

void DrawList::Clear() {
    view = projection = glm::mat4(1.0f);
    sky = kDefaultSky;
    lightDirection = kDefaultLight;
    scenery.clear();
    for (auto& p : parts) p.clear();
    shadows.clear();
    bursts.clear();
    layers.Clear();
}

}  // namespace fizz::client
