// UTC wall-clock time: the system's, or a manual one that tests and the simulator set and advance.
#pragma once

#include <cmath>
#include <cstdint>

namespace fizz {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowUtcSeconds() const = 0;
    int DayOfMonthUtc() const;  // 1..31
};

class SystemClock final : public Clock {
public:
    int64_t NowUtcSeconds() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t utcSeconds = 1767225600 /* 2026-01-01 00:00 UTC */) : now_(utcSeconds) {}
    int64_t NowUtcSeconds() const override { return now_; }
    void Set(int64_t utcSeconds) { now_ = utcSeconds; }
    // Whole seconds are added as they accumulate, so frame-sized steps add up exactly.
    void Advance(double seconds) {
        if (!std::isfinite(seconds)) return;  // a broken step would make every later reading undefined
        carry_ += seconds;
        auto whole = static_cast<int64_t>(carry_);
        now_ += whole;
        carry_ -= static_cast<double>(whole);
    }

private:
    int64_t now_;
    double carry_ = 0.0;
};

}  // namespace fizz
