// A console sink that writes each line to an open C stream (the command's report stream).
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Console.h"

namespace fizz::cli {

class StreamSink final : public ConsoleSink {
public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}
    void Write(const std::string& line) override {
        std::fputs(line.c_str(), stream_);
        std::fputc('\n', stream_);
    }

private:
    std::FILE* stream_;
};

}  // namespace fizz::cli
