// A progress bar for long runs of the command line: game time done, speed against real time and
// the time left, redrawn in place on standard error when it is a terminal, and nothing at all
// otherwise (a log or a pipe gets no stray carriage returns).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace fizz::app {

class ProgressBar {
public:
    // Draws only when `to` is a terminal. `total` is in game seconds.
    ProgressBar(std::FILE* to, double totalSeconds);
    // Draws on `to` whatever it is (for tests and for callers that know better).
    ProgressBar(std::FILE* to, double totalSeconds, bool draw);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `done` game seconds so far; redraws at most ten times a second.
    void Update(double doneSeconds);
    // Clears the bar's line, so what is printed next starts on a clean line.
    void Finish();

    bool drawing() const { return draw_; }

    // One line of the bar: "[#####-----]  50%  1:00 of 2:00 game time  4510x  0:02 left".
    static std::string Line(double done, double total, double wallSeconds, int width = 24);

private:
    std::FILE* to_;
    double total_;
    bool draw_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace fizz::app
