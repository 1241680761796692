// The progress bar: its line, and silence on anything that is not a terminal.
#include "apps/common/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace fizz::app {
namespace {

// In the second row 3600 game seconds in 2 wall seconds make 1800x, and the remaining 3600 at that
// speed take 0:02. Half done fills 5 of the 10 cells. A total of 0 counts as full.
TEST(ProgressBar, TheLineShowsDoneTotalSpeedAndTimeLeft) {
    struct Case {
        double done, total, wall;
        const char* expected;
    } cases[] = {
        {0, 7200, 0, "[----------]   0%  0:00 of 2:00:00 game time"},
        {3600, 7200, 2, "[#####-----]  50%  1:00:00 of 2:00:00 game time  1800x  0:02 left"},
        {7200, 7200, 4, "[##########] 100%  2:00:00 of 2:00:00 game time  1800x  0:00 left"},
        {90, 60, 1, "[##########] 100%  1:30 of 1:00 game time  90x  0:00 left"},  // an overrun stays full
        {30, 60, 0.05, "[#####-----]  50%  0:30 of 1:00 game time"},  // too early for an estimate
        {5, 0, 1, "[##########] 100%  0:05 of 0:00 game time  5x  0:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressBar::Line(c.done, c.total, c.wall, 10), c.expected);
}

// A temporary file is no terminal, so the first bar stays silent; the third constructor argument
// makes the second draw anyway.
TEST(ProgressBar, DrawsNothingOnAFileAndClearsItsLineWhenDrawing) {
    std::FILE* file = std::tmpfile();
    {
        ProgressBar bar(file, 100);
        EXPECT_FALSE(bar.drawing());
        bar.Update(50);
    }
    // Still at offset 0 after the first bar is gone, so neither its update nor its destructor
    // wrote anything.
    EXPECT_EQ(std::ftell(file), 0L);
    {
        ProgressBar bar(file, 100, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        bar.Update(50);
    }
    // Read only after the bar's scope has closed, because the clearing sequence checked last is
    // written when the bar is destroyed.
    std::rewind(file);
    char buf[256] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, file);
    const std::string text(buf, n);
    EXPECT_EQ(text.rfind("\r[", 0), 0u) << text;
    EXPECT_NE(text.find(" 50%"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");  // cleared at the end
    std::fclose(file);
}

}  // namespace
}  // namespace fizz::app
