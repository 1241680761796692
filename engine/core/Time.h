// Frame time: scaled by the one shared time scale, real time, and the fixed physics step.
#pragma once

#include <cstdint>

namespace fizz {

struct Time {
    float deltaTime = 0.0f;          // scaled frame time
    float unscaledDeltaTime = 0.0f;  // real frame time
    double time = 0.0;               // scaled seconds since the runtime started
    double unscaledTime = 0.0;       // real seconds since the runtime started
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;

    float timeScale() const { return timeScale_; }
    // Any value >= 0; 0 freezes scaled time. Negative or not-a-number values are taken as 0.
    void SetTimeScale(float scale) { timeScale_ = scale >= 0.0f ? scale : 0.0f; }

private:
    float timeScale_ = 1.0f;
};

// Supplies the real duration of each frame.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    virtual float NextFrameSeconds() = 0;
};

// 1/60 s per frame: tests and the simulator, so a seed and a script give the same run every time.
class FixedStepDriver final : public FrameDriver {
public:
    explicit FixedStepDriver(float step = 1.0f / 60.0f) : step_(step) {}
    float NextFrameSeconds() override { return step_; }

private:
    float step_;
};

// The client's: the measured time between frames, clamped so a stall does not jump the game.
class VariableStepDriver final : public FrameDriver {
public:
    static constexpr double kMaxFrameSeconds = 0.1;
    // Feed the measured seconds of the last frame before asking.
    void Measure(double seconds) { measured_ = seconds; }
    float NextFrameSeconds() override {
        // Written so that a not-a-number measurement (a broken timer) gives 0 as a negative one does.
        double s = !(measured_ >= 0.0) ? 0.0 : (measured_ > kMaxFrameSeconds ? kMaxFrameSeconds : measured_);
        return static_cast<float>(s);
    }

private:
    double measured_ = 1.0 / 60.0;
};

}  // namespace fizz
