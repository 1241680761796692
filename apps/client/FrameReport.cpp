// Summaries of the frame costs, written as one JSON line.
#include "apps/client/FrameReport.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace fizz::client {
namespace {

nlohmann::json Summary(std::vector<double> values) {
    if (values.empty()) return nullptr;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))]; };
    auto round = [](double v) { return static_cast<double>(static_cast<long long>(v * 10.0 + 0.5)) / 10.0; };
    return {{"mean", round(sum / static_cast<double>(values.size()))},
            {"p50", round(at(0.5))},
            {"p99", round(at(0.99))},
            {"max", round(values.back())}};
}

}  // namespace

double ThreadCpuMicroseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
#endif
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string FrameReport::Json() const {
    const size_t first = costs_.size() > 1 ? 1 : 0;
    auto column = [&](auto field) {
        std::vector<double> out;
        out.reserve(costs_.size());
        for (size_t i = first; i < costs_.size(); ++i) out.push_back(static_cast<double>(field(costs_[i])));
        return out;
    };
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
    return doc.dump();
}

}  // namespace fizz::client
