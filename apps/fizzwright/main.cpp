// fizzwright: the game's command line (validate the content, simulate a restaurant headless, balance the pacing).
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"

// The first argument picks the subcommand, whose return value becomes the process's exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        fizz::cli::PrintUsage();
        // A bare call is a usage error and exits with 2, like an unknown command; asking for help
        // exits with 0.
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    // The name is copied out before this erase, so a subcommand sees only its own arguments:
    // `simulate --autoplay` passes just `--autoplay`.
    args.erase(args.begin());
    if (command == "validate") return fizz::cli::Validate(args);
    if (command == "simulate") return fizz::cli::Simulate(args);
    if (command == "save") return fizz::cli::Save(args);
    if (command == "balance") return fizz::cli::Balance(args);
    std::fprintf(stderr, "fizzwright: unknown command \"%s\"\n", command.c_str());
    fizz::cli::PrintUsage();
    return 2;
}
