// The costs of a run's frames and their summary: for each measure its mean, median, 99th
// percentile and maximum over the frames after the first (the first one uploads the scene), and,
// when asked, every frame's costs as CSV for finding the long ones.
#pragma once

#include <string>
#include <vector>

namespace fizz::client {

// CPU time this thread has used, in microseconds (wall time where the platform has no such clock):
// unlike wall time it leaves out the time the thread waited for a core.
double ThreadCpuMicroseconds();
// Heap allocations the program has made so far, on every thread; -1 when the program does not
// count them (only the client's executable links the counting operator new, never the tests).
long long AllocationsSoFar();

struct FrameCost {
    double frameUs = 0;    // the whole step: input, game, gathering, drawing, finishing
    double cpuUs = 0;      // the thread's CPU time in the presses, the game's frame, the view and the prepare
    double gameUs = 0;     // the game's own frame
    double viewUs = 0;     // reading the scene into the draw list, and the overlays
    double prepareUs = 0;  // the renderer's vertex data, built on the CPU
    double submitUs = 0;   // OpenGL calls (mostly the driver's time)
    double finishUs = 0;   // waiting for the GPU (off screen only)
    // The thread's CPU time in each of the parts of cpuUs.
    double gameCpuUs = 0;
    double viewCpuUs = 0;
    double prepareCpuUs = 0;
    double inputCpuUs = 0;  // scripted input and the buttons it pressed (their handlers included)
    long long allocs = -1;  // heap allocations in the game's frame, the view and the prepare; -1: not counted
    int drawCalls = 0;
    int uniformUploads = 0;
    int vertexArrayBinds = 0;
};

class FrameReport {
public:
    void Add(const FrameCost& cost) { costs_.push_back(cost); }
    size_t frames() const { return costs_.size(); }
    // One JSON object. "cpu_us" is the project's own CPU time (presses, game, view, prepare) as the
    // thread's CPU clock counts it; the other times are wall times.
    std::string Json() const;
    // Writes one CSV line per frame (from frame 0, the first one included); false with the reason
    // when the file cannot be written completely.
    bool WriteCsv(const std::string& path, std::string& error) const;

private:
    std::vector<FrameCost> costs_;
};

}  // namespace fizz::client
