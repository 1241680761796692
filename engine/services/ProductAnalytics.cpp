// Ordered event properties, and the local product-analytics log (JSON lines plus memory).
#include "engine/services/ProductAnalytics.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Console.h"

namespace fizz {

// Keeps event properties in a vector, so they are written out in insertion order, and records
// events in a bounded deque and, when a path is set, as JSON lines in a file. LogEvent reads the
// clock once, so both copies carry the same second. It stores the event in memory before it
// touches the disk, so a failed write costs only the line in the file.
void EventProperties::Set(const std::string& key, AnalyticsValue value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

// The result points into the vector, so a later Set that adds a key can leave it dangling.
const AnalyticsValue* EventProperties::Find(const std::string& key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

std::string AnalyticsEventLine(const std::string& eventName, const EventProperties& properties,
                               int64_t epochSeconds) {
    nlohmann::ordered_json props = nlohmann::ordered_json::object();
    for (const auto& [key, value] : properties) {
        // The held alternative decides the JSON type: an int64_t 3 is written as 3, a double 3 as
        // 3.0.
        std::visit([&, &k = key](const auto& v) { props[k] = v; }, value);
    }
    nlohmann::ordered_json line = {
        {"event", eventName}, {"time", epochSeconds}, {"properties", std::move(props)}};
    // Names and placements come from outside; bytes that are not UTF-8 must not stop the log.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

LocalProductAnalytics::LocalProductAnalytics(std::string logPath, Console& console, WallClock clock)
    : logPath_(std::move(logPath)), console_(console), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

void LocalProductAnalytics::LogEvent(const std::string& eventName, const EventProperties& properties) {
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
    events_.push_back({eventName, properties, seconds});
    // Trimming after the push caps the deque at kMemoryLimit: event 10001 pushes out the first.
    if (events_.size() > kMemoryLimit) events_.pop_front();
    if (logPath_.empty()) return;

    const std::string line = AnalyticsEventLine(eventName, properties, seconds) + "\n";
    std::error_code ec;
    const auto parent = std::filesystem::path(logPath_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* file = std::fopen(logPath_.c_str(), "ab");
    const bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write.
    const bool closed = file && std::fclose(file) == 0;
    // The flag silences repeats only; later events still try the file.
    if ((!written || !closed) && !reportedWriteFailure_) {
        reportedWriteFailure_ = true;
        console_.Log("product analytics: cannot write '" + logPath_ + "'; events are kept in memory only");
    }
}

}  // namespace fizz
