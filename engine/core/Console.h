// The console: plain lines (colour mark-up such as "<color=red>" kept verbatim) sent to sinks.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fizz {

class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void Write(const std::string& line) = 0;
};

class StdoutSink final : public ConsoleSink {
public:
    void Write(const std::string& line) override;
};

class FileSink final : public ConsoleSink {
public:
    explicit FileSink(const std::string& path);  // appends
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const std::string& line) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps every line, for tests.
class CaptureSink final : public ConsoleSink {
public:
    void Write(const std::string& line) override { lines.push_back(line); }
    bool Contains(const std::string& fragment) const;
    std::vector<std::string> lines;
};

class Console {
public:
    // A console starts with no sink; lines written then are dropped.
    void AddSink(std::shared_ptr<ConsoleSink> sink);
    void RemoveSink(const std::shared_ptr<ConsoleSink>& sink);
    void Log(const std::string& line);

private:
    std::vector<std::shared_ptr<ConsoleSink>> sinks_;
};

}  // namespace fizz
