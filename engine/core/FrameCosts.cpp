// Per-frame costs of a run: the running sums, the percentiles, the CSV, and whether the program
// counts allocations.
#include "engine/core/FrameCosts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

// Weak: defined only where fizz_alloc_count is linked (programs, not tests), null elsewhere.
namespace fizz {
// Gathers the cost of each frame and sums up a run. Record adds a frame to running totals, to a
// histogram with logarithmic bins and, if open, to the CSV; Percentile reads the histogram, so no
// list of frames is kept. Allocations are averaged over steady frames only, and SceneLoaded
// restarts the wait before frames count as steady.
[[gnu::weak]] uint64_t AllocationCount();
}

namespace fizz {

namespace {
constexpr double kFirstBinUs = 0.1;
// Each bin's upper edge is 1% above the last, so a percentile's relative error stays small at any
// scale below the last bin.
const double kBinGrowth = std::log(1.01);
}  // namespace

// An unlinked weak function has a null address, so this must be checked before calling it.
bool FrameCosts::CountsAllocations() { return &AllocationCount != nullptr; }

uint64_t FrameCosts::Allocations() { return CountsAllocations() ? AllocationCount() : 0; }

double FrameCosts::ThreadCpuUs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
#endif
    // Negative means not measured; Record then leaves the CSV cell empty.
    return -1.0;
}

FrameCosts::~FrameCosts() {
    if (csv_) std::fclose(csv_);
}

bool FrameCosts::WriteCsvTo(const std::string& path, std::string& error) {
    if (csv_) std::fclose(csv_);
    csv_ = std::fopen(path.c_str(), "w");
    if (!csv_) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    csvPath_ = path;
    std::fputs("frame,us,allocs,cpu_us\n", csv_);
    return true;
}

bool FrameCosts::FinishCsv(std::string& error) {
    if (!csv_) return true;
    // Earlier failed writes show in ferror, but buffered data may fail only in fclose, so both
    // count.
    bool ok = std::ferror(csv_) == 0;
    if (std::fclose(csv_) != 0) ok = false;
    csv_ = nullptr;
    if (!ok) error = csvPath_ + ": the file could not be written completely";
    return ok;
}

size_t FrameCosts::BinOf(double us) {
    // Negated so that NaN lands in bin 0 too. For 1 us, log(10) / log(1.01) is 231.4, giving bin
    // 232, whose middle is about 1.001 us.
    if (!(us > kFirstBinUs)) return 0;
    double k = std::floor(std::log(us / kFirstBinUs) / kBinGrowth) + 1.0;
    // Compared as a double first, since casting a huge or infinite value to size_t is undefined.
    return k >= static_cast<double>(kBins - 1) ? kBins - 1 : static_cast<size_t>(k);
}

double FrameCosts::BinValue(size_t bin) {
    if (bin == 0) return kFirstBinUs;
    return kFirstBinUs * std::exp((static_cast<double>(bin) - 0.5) * kBinGrowth);  // the bin's middle
}

void FrameCosts::Record(double us, uint64_t allocs, double cpuUs) {
    us += inputUs_;
    // Adding input time to the -1 marker could make it look like a measurement.
    if (cpuUs >= 0.0) cpuUs += inputCpuUs_;
    inputUs_ = inputCpuUs_ = 0.0;
    if (us > maxUs_ || frames_ == 0) {
        maxUs_ = us;
        maxFrame_ = frames_;
    }
    totalUs_ += us;
    ++bins_[BinOf(us)];
    lastAllocs_ = allocs;
    lastCounted_ = frames_ >= countAllocsFrom_;
    if (lastCounted_) {
        steadyAllocs_ += allocs;
        ++steadyFrames_;
    }
    if (csv_) {
        std::fprintf(csv_, "%llu,%.2f,%llu,", static_cast<unsigned long long>(frames_), us,
                     static_cast<unsigned long long>(allocs));
        if (cpuUs >= 0.0) std::fprintf(csv_, "%.2f", cpuUs);
        std::fputc('\n', csv_);
    }
    ++frames_;
}

void FrameCosts::SceneLoaded() {
    // Takes the last recorded frame back out of the steady sums. Clearing the flag stops a second
    // load before the next Record from subtracting it again.
    if (lastCounted_) {
        steadyAllocs_ -= lastAllocs_;
        --steadyFrames_;
        lastCounted_ = false;
    }
    // With 200 frames recorded and steadyFrom_ at 60, counting resumes at frame 260.
    countAllocsFrom_ = frames_ + steadyFrom_;
}

double FrameCosts::Percentile(double p) const {
    // Nearest rank: the smallest value with at least p of the frames at or below it.
    auto rank = static_cast<uint64_t>(std::ceil(p * static_cast<double>(frames_)));
    // p = 0 would give rank 0, which the empty first bin already satisfies.
    rank = std::max<uint64_t>(rank, 1);
    uint64_t seen = 0;
    for (size_t b = 0; b < kBins; ++b) {
        seen += bins_[b];
        // A bin's middle can lie above every time in it, so the result is capped at the true
        // maximum.
        if (seen >= rank) return std::min(BinValue(b), maxUs_);
    }
    return maxUs_;
}

FrameCosts::Summary FrameCosts::Summarize() const {
    Summary s;
    s.frames = frames_;
    s.countsAllocations = CountsAllocations();
    if (frames_ == 0) return s;
    s.meanUs = totalUs_ / static_cast<double>(frames_);
    s.p50Us = Percentile(0.50);
    s.p99Us = Percentile(0.99);
    s.maxUs = maxUs_;
    s.maxFrame = maxFrame_;
    s.steadyFrames = steadyFrames_;
    if (s.steadyFrames > 0) s.allocsPerFrame = static_cast<double>(steadyAllocs_) / static_cast<double>(s.steadyFrames);
    return s;
}

nlohmann::json FrameCosts::FrameTimesJson(const Summary& s) {
    auto round = [](double v) { return std::round(v * 10.0) / 10.0; };
    return {{"mean", round(s.meanUs)}, {"p50", round(s.p50Us)}, {"p99", round(s.p99Us)}, {"max", round(s.maxUs)}};
}

}  // namespace fizz
