// The product-analytics service (log an event with a property map): the property map that keeps
// insertion order, the interface, the local provider (a JSON-lines file plus memory) and the
// recorder.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fizz {

class Console;

using AnalyticsValue = std::variant<std::string, double, int64_t>;

// Properties in the order they were first set.
class EventProperties {
public:
    // A key set again keeps its place and takes the new value.
    void Set(const std::string& key, AnalyticsValue value);
    const AnalyticsValue* Find(const std::string& key) const;
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const EventProperties& other) const { return entries_ == other.entries_; }

private:
    std::vector<std::pair<std::string, AnalyticsValue>> entries_;
};

// {"event": name, "time": whole seconds since 1970 UTC, "properties": {...in order}} on one line.
std::string AnalyticsEventLine(const std::string& eventName, const EventProperties& properties,
                               int64_t epochSeconds);

class ProductAnalyticsService {
public:
    virtual ~ProductAnalyticsService() = default;
    virtual void LogEvent(const std::string& eventName, const EventProperties& properties) = 0;
};

struct LoggedEvent {
    std::string name;
    EventProperties properties;
    int64_t epochSeconds = 0;
};

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Appends one line per event to a file and keeps the latest events in memory. When the file
// can't be written, it says so once on the console and goes on in memory.
class LocalProductAnalytics final : public ProductAnalyticsService {
public:
    static constexpr size_t kMemoryLimit = 10000;  // a long headless run must not grow without bound

    // An empty path keeps the events in memory only.
    LocalProductAnalytics(std::string logPath, Console& console, WallClock clock = {});

    void LogEvent(const std::string& eventName, const EventProperties& properties) override;

    const std::deque<LoggedEvent>& Events() const { return events_; }
    const std::string& LogPath() const { return logPath_; }

private:
    std::string logPath_;
    Console& console_;
    WallClock clock_;
    std::deque<LoggedEvent> events_;
    bool reportedWriteFailure_ = false;
};

class RecordingProductAnalytics final : public ProductAnalyticsService {
public:
    void LogEvent(const std::string& eventName, const EventProperties& properties) override {
        events.push_back({eventName, properties, 0});
    }
    std::vector<LoggedEvent> events;
};

}  // namespace fizz
