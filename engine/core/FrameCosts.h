// What each frame of a run cost: wall time and heap allocations, summed up the way the reports
// print them (mean, p50, p99 and max in microseconds; allocations per steady frame), and, when
// asked, written frame by frame as CSV with the thread's own CPU time beside the wall time.
// Memory stays the same however long the run.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace fizz {

class FrameCosts {
public:
    // Frames before this one count for time but not for allocations: the first frames fill
    // caches and pools that steady play then reuses.
    explicit FrameCosts(uint64_t steadyFromFrame = 600) : steadyFrom_(steadyFromFrame), countAllocsFrom_(steadyFromFrame) {}
    ~FrameCosts();
    FrameCosts(const FrameCosts&) = delete;
    FrameCosts& operator=(const FrameCosts&) = delete;

    // Writes "frame,us,allocs,cpu_us" and then one line per frame. cpu_us is the CPU time the
    // measuring thread itself spent in the frame (empty where the platform cannot tell): a frame
    // long in wall time but short in CPU time was another program's turn on a busy machine, not
    // the game's work. Read only for the CSV, so a run without one pays nothing for it. False
    // with the reason when the file cannot be made.
    bool WriteCsvTo(const std::string& path, std::string& error);
    // Closes the CSV; false with the reason when it could not be written completely.
    bool FinishCsv(std::string& error);

    // Around the runtime's frame.
    void Begin() {
        allocsAtBegin_ = Allocations();
        if (csv_) cpuAtBegin_ = ThreadCpuUs();
        begin_ = std::chrono::steady_clock::now();
    }
    void End() {
        auto end = std::chrono::steady_clock::now();
        const double cpuUs = csv_ && cpuAtBegin_ >= 0.0 ? ThreadCpuUs() - cpuAtBegin_ : -1.0;
        Record(std::chrono::duration<double, std::micro>(end - begin_).count(), Allocations() - allocsAtBegin_,
               cpuUs);
    }
    // Around the player's input between two frames (a bot's taps and the handlers they run: a
    // restaurant's Open fills its customer pool there). It counts with the frame that follows, as
    // a tap on a phone is handled inside the next frame, for time but not for allocations (the
    // bot's own bookkeeping is no work of the game's).
    void BeginInput() {
        if (csv_) inputCpuAtBegin_ = ThreadCpuUs();
        inputBegin_ = std::chrono::steady_clock::now();
    }
    void EndInput() {
        auto end = std::chrono::steady_clock::now();
        AddInput(std::chrono::duration<double, std::micro>(end - inputBegin_).count(),
                 csv_ && inputCpuAtBegin_ >= 0.0 ? ThreadCpuUs() - inputCpuAtBegin_ : -1.0);
    }
    // Input measured elsewhere; a negative cpuUs is not known.
    void AddInput(double us, double cpuUs = -1.0) {
        inputUs_ += us;
        if (cpuUs >= 0.0) inputCpuUs_ += cpuUs;
    }
    // One frame measured elsewhere (with the input since the last one added); a negative cpuUs
    // is not known.
    void Record(double us, uint64_t allocs, double cpuUs = -1.0);
    // The frame just recorded loaded a scene (built or swapped it in). It and the next `steadyFromFrame`
    // count for time but not for allocations, as at the start: the new scene fills its own caches
    // and pools, and a scene load is no steady frame.
    void SceneLoaded();

    struct Summary {
        uint64_t frames = 0;
        double meanUs = 0.0, p50Us = 0.0, p99Us = 0.0, maxUs = 0.0;  // p50 and p99 within 1 %
        uint64_t maxFrame = 0;       // the frame number (from 0) of the longest frame
        uint64_t steadyFrames = 0;   // frames counted for allocations
        double allocsPerFrame = 0.0;
        bool countsAllocations = false;  // false: the program does not count them
    };
    Summary Summarize() const;

    // {"mean":..,"p50":..,"p99":..,"max":..} in microseconds, rounded to 0.1.
    static nlohmann::json FrameTimesJson(const Summary& s);

    // True when the program counts its allocations (it links fizz_alloc_count).
    static bool CountsAllocations();

private:
    static uint64_t Allocations();
    // The calling thread's CPU time in microseconds, or -1 where the platform cannot tell.
    static double ThreadCpuUs();
    // Bins 1 % wide from 0.1 µs up (the last one holds everything from about 100 s).
    static constexpr size_t kBins = 2100;
    static size_t BinOf(double us);
    static double BinValue(size_t bin);
    double Percentile(double p) const;

    uint64_t steadyFrom_;
    uint64_t frames_ = 0;
    double totalUs_ = 0.0;
    double maxUs_ = 0.0;
    uint64_t maxFrame_ = 0;
    uint64_t countAllocsFrom_;  // the first frame whose allocations count
    uint64_t steadyFrames_ = 0;
    uint64_t steadyAllocs_ = 0;
    uint64_t lastAllocs_ = 0;  // the frame just recorded: its allocations, and whether they counted
    bool lastCounted_ = false;
    std::array<uint64_t, kBins> bins_{};
    std::chrono::steady_clock::time_point begin_;
    uint64_t allocsAtBegin_ = 0;
    double cpuAtBegin_ = -1.0;
    std::chrono::steady_clock::time_point inputBegin_;
    double inputCpuAtBegin_ = -1.0;
    double inputUs_ = 0.0;  // since the last frame recorded
    double inputCpuUs_ = 0.0;
    std::FILE* csv_ = nullptr;
    std::string csvPath_;
};

}  // namespace fizz
