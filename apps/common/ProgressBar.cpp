// The progress bar's line and its redraws. The speed and the time left come from the wall time
// since the bar was made; the bar first shows after a third of a second, with an estimate.
#include "apps/common/ProgressBar.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace fizz::app {

namespace {

std::string Span(double seconds) {
    const long long s = std::llround(std::max(0.0, seconds));
    if (s >= 3600) return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* to, double totalSeconds)
    : ProgressBar(to, totalSeconds, to != nullptr && isatty(fileno(to)) == 1) {}

ProgressBar::ProgressBar(std::FILE* to, double totalSeconds, bool draw)
    : to_(to), total_(totalSeconds), draw_(draw && to != nullptr),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

ProgressBar::~ProgressBar() { Finish(); }

std::string ProgressBar::Line(double done, double total, double wallSeconds, int width) {
    const double fraction = total > 0.0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '-');
    std::string line = fmt::format("[{}] {:3.0f}%  {} of {} game time", bar, fraction * 100.0, Span(done), Span(total));
    if (wallSeconds >= 0.1 && done > 0.0) {
        const double speed = done / wallSeconds;
        line += fmt::format("  {:.0f}x  {} left", speed, Span((total - done) / speed));
    }
    return line;
}

void ProgressBar::Update(double doneSeconds) {
    if (!draw_) return;
    const auto now = std::chrono::steady_clock::now();
    // A run shorter than a third of a second shows no bar, and the start-up lines come first.
    if (!drawn_ && now - start_ < std::chrono::milliseconds(300)) return;
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    // \r and "erase to the end of the line": a shorter line leaves nothing of the longer one.
    std::fprintf(to_, "\r%s\x1b[K", Line(doneSeconds, total_, wall).c_str());
    std::fflush(to_);
    drawn_ = true;
}

void ProgressBar::Finish() {
    if (!draw_ || !drawn_) return;
    std::fputs("\r\x1b[K", to_);
    std::fflush(to_);
    drawn_ = false;
}

}  // namespace fizz::app
