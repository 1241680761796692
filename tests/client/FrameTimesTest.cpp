// The off-screen client's frame costs, frame by frame: one CSV line per frame, and cpu_us made of
// this thread's CPU time in the presses, the game's frame, the view and the prepare, and of
// nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/client/ClientApp.h"
#include "tests/client/OffScreenOptions.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::client {
namespace {

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

TEST(FrameTimes, EachFrameIsOneLineAndItsCpuIsTheSumOfItsParts) {
    fizz::testing::ContentFolder folder;
    ClientOptions options = OffScreenOptions(1, {270, 480}, 1);
    options.frames = 4;
    options.frameTimes = folder.root() + "/frames.csv";
    ASSERT_EQ(RunClient(options), 0);

    std::ifstream in(options.frameTimes);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const std::vector<std::string> header = SplitCsvLine(line);
    const std::vector<std::string> expected = {"frame",       "frame_us",    "cpu_us",         "game_us",  "view_us",
                                               "prepare_us",  "submit_us",   "finish_us",      "game_cpu_us",
                                               "view_cpu_us", "prepare_cpu_us", "input_cpu_us", "allocs", "draw_calls"};
    ASSERT_EQ(header, expected);
    auto column = [&](const char* name) { return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin()); };
    int frames = 0;
    while (std::getline(in, line)) {
        SCOPED_TRACE(line);
        const std::vector<std::string> cells = SplitCsvLine(line);
        ASSERT_EQ(cells.size(), header.size());
        auto at = [&](const char* name) { return std::stod(cells[column(name)]); };
        EXPECT_EQ(cells[column("frame")], std::to_string(frames));
        // Each part rounded to 0.1 us on its own.
        EXPECT_NEAR(at("cpu_us"), at("input_cpu_us") + at("game_cpu_us") + at("view_cpu_us") + at("prepare_cpu_us"), 0.3);
        // A thread's CPU time never runs ahead of the wall clock over the same stretch (the CPU
        // stretches hold the wall ones and a few clock reads more).
        EXPECT_LE(at("game_cpu_us"), at("game_us") + 20.0);
        EXPECT_LE(at("prepare_cpu_us"), at("prepare_us") + 20.0);
        EXPECT_LT(at("cpu_us"), at("frame_us"));
        EXPECT_TRUE(cells[column("allocs")].empty()) << "the tests do not count allocations";
        EXPECT_GT(at("draw_calls"), 0.0);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

}  // namespace
}  // namespace fizz::client
