// The costs of a run's frames and their summary: for each measure its mean, median, 99th
// percentile and maximum over the frames after the first (the first one uploads the scene).
#pragma once

#include <string>
#include <vector>

namespace fizz::client {

struct FrameCost {
    double frameUs = 0;    // the whole step: input, game, gathering, drawing, finishing
    double gameUs = 0;     // the game's own frame
    double viewUs = 0;     // reading the scene into the draw list, and the overlays
    double prepareUs = 0;  // the renderer's vertex data, built on the CPU
    double submitUs = 0;   // OpenGL calls (mostly the driver's time)
    double finishUs = 0;   // waiting for the GPU (off screen only)
    int drawCalls = 0;
    int uniformUploads = 0;
    int vertexArrayBinds = 0;
};

class FrameReport {
public:
    void Add(const FrameCost& cost) { costs_.push_back(cost); }
    size_t frames() const { return costs_.size(); }
    // One JSON object. "cpu_us" is the project's own CPU time: game, view and prepare.
    std::string Json() const;

private:
    std::vector<FrameCost> costs_;
};

}  // namespace fizz::client
