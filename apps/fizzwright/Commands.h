// The command line's commands; each returns the process exit code (0 ok, 1 failed, 2 bad arguments).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace fizz::cli {

// Where a command writes its report (out) and its complaints and usage (err).
struct Output {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

int Validate(const std::vector<std::string>& args, const Output& io = {});
int Simulate(const std::vector<std::string>& args, const Output& io = {});
int Save(const std::vector<std::string>& args, const Output& io = {});
int Balance(const std::vector<std::string>& args, const Output& io = {});
void PrintUsage(std::FILE* to = stderr);

}  // namespace fizz::cli
