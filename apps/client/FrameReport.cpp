// Summaries of the frame costs, written as one JSON line, and the costs frame by frame as CSV.
#include "apps/client/FrameReport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace fizz {
// Defined by the counting operator new where the program links it (fizz_alloc_count).
[[gnu::weak]] uint64_t AllocationCount();
}  // namespace fizz

namespace fizz::client {
namespace {

// Takes its own copy because it sorts. An empty list becomes a JSON null, which avoids dividing by
// zero and reading the back of an empty vector.
nlohmann::json Summary(std::vector<double> values) {
    if (values.empty()) return nullptr;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    // Picks a measured value without interpolating: of 10 sorted values p50 is index 5, the sixth
    // smallest. With 50 values p99 is index 49, the same as the maximum. The min keeps the index
    // inside the list even for q = 1.
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))]; };
    // Rounds to one decimal by adding a half and truncating, which suits values from zero up:
    // 12.36 becomes 123.6, then 124, then 12.4.
    auto round = [](double v) { return static_cast<double>(static_cast<long long>(v * 10.0 + 0.5)) / 10.0; };
    return {{"mean", round(sum / static_cast<double>(values.size()))},
            {"p50", round(at(0.5))},
            {"p99", round(at(0.99))},
            {"max", round(values.back())}};
}

}  // namespace

// Only the difference between two readings means something, and both must be taken on the same
// thread.
double ThreadCpuMicroseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
#endif
    // Also reached when clock_gettime fails at run time. The steady clock counts from an arbitrary
    // start, which a difference cancels out.
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long AllocationsSoFar() {
    // A weak function that nothing defines has a null address, and calling it would crash, so the
    // address is tested first.
    if (&fizz::AllocationCount == nullptr) return -1;
    return static_cast<long long>(fizz::AllocationCount());
}

std::string FrameReport::Json() const {
    // A run of one frame keeps that frame, so its summaries are not null. "frames" still counts
    // them all: 60 frames give 60 there, with summaries over 59.
    const size_t first = costs_.size() > 1 ? 1 : 0;
    auto column = [&](auto field) {
        std::vector<double> out;
        out.reserve(costs_.size());
        for (size_t i = first; i < costs_.size(); ++i) out.push_back(static_cast<double>(field(costs_[i])));
        return out;
    };
    // nlohmann::json keeps object keys sorted by name, so the printed order is not the order
    // written here.
    nlohmann::json doc = {
        {"frames", costs_.size()},
        {"draw_calls", Summary(column([](const FrameCost& c) { return c.drawCalls; }))},
        {"uniform_uploads", Summary(column([](const FrameCost& c) { return c.uniformUploads; }))},
        {"vertex_array_binds", Summary(column([](const FrameCost& c) { return c.vertexArrayBinds; }))},
        {"frame_us", Summary(column([](const FrameCost& c) { return c.frameUs; }))},
        {"cpu_us", Summary(column([](const FrameCost& c) { return c.cpuUs; }))},
        {"game_us", Summary(column([](const FrameCost& c) { return c.gameUs; }))},
        {"view_us", Summary(column([](const FrameCost& c) { return c.viewUs; }))},
        {"prepare_us", Summary(column([](const FrameCost& c) { return c.prepareUs; }))},
        {"submit_us", Summary(column([](const FrameCost& c) { return c.submitUs; }))},
        {"finish_us", Summary(column([](const FrameCost& c) { return c.finishUs; }))},
    };
    // Without a counter the key is left out, so a reader never meets -1 as a measurement.
    if (AllocationsSoFar() >= 0) doc["allocs"] = Summary(column([](const FrameCost& c) { return c.allocs; }));
    return doc.dump();
}

// An existing file at the path is emptied on opening, so a failure later on leaves a partial file
// behind.
bool FrameReport::WriteCsv(const std::string& path, std::string& error) const {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The column order here must match the two row formats below, which together write 14 fields.
    std::fputs("frame,frame_us,cpu_us,game_us,view_us,prepare_us,submit_us,finish_us,game_cpu_us,view_cpu_us,"
               "prepare_cpu_us,input_cpu_us,allocs,draw_calls\n",
               out);
    for (size_t i = 0; i < costs_.size(); ++i) {
        const FrameCost& c = costs_[i];
        std::fprintf(out, "%zu,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,", i, c.frameUs, c.cpuUs, c.gameUs,
                     c.viewUs, c.prepareUs, c.submitUs, c.finishUs, c.gameCpuUs, c.viewCpuUs, c.prepareCpuUs, c.inputCpuUs);
        // An uncounted value leaves its field empty between two commas, so draw_calls stays in its
        // own column.
        if (c.allocs >= 0) std::fprintf(out, "%lld", c.allocs);
        std::fprintf(out, ",%d\n", c.drawCalls);
    }
    // The error flag has to be read before fclose, after which the stream may not be touched.
    // fclose writes out what is still buffered, so a full disk may show only there. It stands
    // first in the condition so that the file is closed even after an earlier error.
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        error = "cannot write " + path + " completely";
        return false;
    }
    return true;
}

}  // namespace fizz::client
