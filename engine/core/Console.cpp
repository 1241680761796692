// The console: plain lines (colour mark-up such as "<color=red>" kept verbatim) sent to sinks.
#include "engine/core/Console.h"

#include <algorithm>

namespace fizz {

// Console::Log passes a line to each sink in the order they were added. The stdout and file sinks
// add the newline themselves and flush after each line, so what was logged is not left in the
// program's buffer if it crashes.
void StdoutSink::Write(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A failed open leaves file_ null, and Write then drops its lines.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}
FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}
void FileSink::Write(const std::string& line) {
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

bool CaptureSink::Contains(const std::string& fragment) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void Console::AddSink(std::shared_ptr<ConsoleSink> sink) { sinks_.push_back(std::move(sink)); }
// Removes every entry for this sink, even if it was added twice.
void Console::RemoveSink(const std::shared_ptr<ConsoleSink>& sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}
void Console::Log(const std::string& line) {
    for (auto& s : sinks_) s->Write(line);
}

}  // namespace fizz
