// The frame-cost summary: percentiles by nearest rank within the bins' 1 %, the longest frame,
// allocations counted only in steady frames, and the CSV written frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/FrameCosts.h"

namespace fizz {
namespace {

TEST(FrameCosts, SummarisesTimesAndSteadyAllocations) {
    FrameCosts costs(/*steadyFromFrame=*/2);
    // 100 frames: 98 of 10 µs, one of 500 µs (frame 7), one of 2000 µs (frame 50); the first two
    // frames allocate (not counted), frames 10 and 11 allocate once each.
    for (int f = 0; f < 100; ++f) {
        double us = f == 7 ? 500.0 : f == 50 ? 2000.0 : 10.0;
        uint64_t allocs = f < 2 ? 40 : (f == 10 || f == 11) ? 1 : 0;
        costs.Record(us, allocs);
    }
    FrameCosts::Summary s = costs.Summarize();
    EXPECT_EQ(s.frames, 100u);
    EXPECT_NEAR(s.meanUs, (98 * 10.0 + 500.0 + 2000.0) / 100.0, 1e-9);
    EXPECT_NEAR(s.p50Us, 10.0, 0.1);
    EXPECT_NEAR(s.p99Us, 500.0, 5.0);  // the 99th of 100 sorted frames
    EXPECT_EQ(s.maxUs, 2000.0);
    EXPECT_EQ(s.maxFrame, 50u);
    EXPECT_EQ(s.steadyFrames, 98u);
    EXPECT_NEAR(s.allocsPerFrame, 2.0 / 98.0, 1e-12);

    nlohmann::json j = FrameCosts::FrameTimesJson(s);
    EXPECT_EQ(j["max"], 2000.0);
    EXPECT_EQ(j["mean"], 34.8);
}

TEST(FrameCosts, ASceneLoadIsNoSteadyFrameAndSettlesAgain) {
    FrameCosts costs(/*steadyFromFrame=*/2);
    // Frames 0-1 settle; 2-4 allocate once each; frame 5 loads a scene (1000), 6-7 settle in it
    // (50 each), 8-9 allocate nothing.
    const uint64_t allocs[] = {40, 40, 1, 1, 1, 1000, 50, 50, 0, 0};
    for (int f = 0; f < 10; ++f) {
        costs.Record(10.0, allocs[f]);
        if (f == 5) costs.SceneLoaded();
    }
    FrameCosts::Summary s = costs.Summarize();
    EXPECT_EQ(s.frames, 10u);
    EXPECT_EQ(s.steadyFrames, 5u);  // 2, 3, 4, 8 and 9
    EXPECT_NEAR(s.allocsPerFrame, 3.0 / 5.0, 1e-12);
}

// The player's input between two frames counts once, with the frame after it, for time and CPU
// time but not for allocations.
TEST(FrameCosts, InputCountsWithTheNextFrameOnce) {
    const auto csv = std::filesystem::temp_directory_path() / "fizz-frame-costs-input.csv";
    FrameCosts costs(/*steadyFromFrame=*/0);
    std::string error;
    ASSERT_TRUE(costs.WriteCsvTo(csv.string(), error)) << error;
    costs.Record(10.0, 0, 9.0);
    costs.AddInput(600.0, 550.0);
    costs.AddInput(390.0, 340.0);
    costs.Record(10.0, 2, 9.0);
    costs.Record(10.0, 0, 9.0);
    costs.AddInput(5.0);  // CPU time not known: the wall time still counts
    costs.Record(10.0, 0);
    ASSERT_TRUE(costs.FinishCsv(error)) << error;
    FrameCosts::Summary s = costs.Summarize();
    EXPECT_EQ(s.maxUs, 1000.0);
    EXPECT_EQ(s.maxFrame, 1u);
    EXPECT_NEAR(s.meanUs, (10.0 + 1000.0 + 10.0 + 15.0) / 4.0, 1e-9);
    EXPECT_NEAR(s.allocsPerFrame, 2.0 / 4.0, 1e-12);
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "frame,us,allocs,cpu_us\n0,10.00,0,9.00\n1,1000.00,2,899.00\n2,10.00,0,9.00\n3,15.00,0,\n");
    std::filesystem::remove(csv);
}

TEST(FrameCosts, ShortRunsAndEmptyRunsSummariseSafely) {
    FrameCosts none;
    EXPECT_EQ(none.Summarize().frames, 0u);
    EXPECT_EQ(none.Summarize().allocsPerFrame, 0.0);
    FrameCosts one(600);
    one.Record(0.0, 3);  // a frame too fast to time lands in the first bin
    auto s = one.Summarize();
    EXPECT_EQ(s.p50Us, 0.0);
    EXPECT_EQ(s.steadyFrames, 0u);
    EXPECT_EQ(s.allocsPerFrame, 0.0);
}

TEST(FrameCosts, WritesEveryFrameAsCsvAndReportsAFileItCannotMake) {
    auto path = std::filesystem::temp_directory_path() / "fizz-frame-costs-test.csv";
    std::string error;
    {
        FrameCosts costs;
        ASSERT_TRUE(costs.WriteCsvTo(path.string(), error)) << error;
        costs.Record(12.5, 0, 11.0);
        costs.Record(7.25, 2);  // no CPU time known
        costs.Begin();          // a measured frame has both times
        costs.End();
        ASSERT_TRUE(costs.FinishCsv(error)) << error;
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string header, first, second, third;
    std::getline(text, header);
    std::getline(text, first);
    std::getline(text, second);
    std::getline(text, third);
    EXPECT_EQ(header, "frame,us,allocs,cpu_us");
    EXPECT_EQ(first, "0,12.50,0,11.00");
    EXPECT_EQ(second, "1,7.25,2,");
    ASSERT_EQ(third.rfind("2,", 0), 0u) << third;
    const std::string cpu = third.substr(third.rfind(',') + 1);
    EXPECT_FALSE(cpu.empty()) << "this platform tells a thread's CPU time";
    EXPECT_GE(std::stod(cpu), 0.0);
    std::filesystem::remove(path);

    FrameCosts costs;
    EXPECT_FALSE(costs.WriteCsvTo("/nonexistent-folder/frames.csv", error));
    EXPECT_NE(error.find("/nonexistent-folder/frames.csv: "), std::string::npos) << error;
}

}  // namespace
}  // namespace fizz
