// The command line's commands; each returns the process exit code (0 ok, 1 failed, 2 bad arguments).
#pragma once

#include <string>
#include <vector>

namespace fizz::cli {

int Validate(const std::vector<std::string>& args);
int Simulate(const std::vector<std::string>& args);
void PrintUsage();

}  // namespace fizz::cli
