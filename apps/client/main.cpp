// fizzwright-client: plays the game in a window, or renders frames off screen for tests.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/client/ClientApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(fizz::client::ClientUsage(), stdout);
            return 0;
        }
    }
    fizz::client::ClientOptions options;
    std::string error;
    if (!fizz::client::ParseClientOptions(args, options, error)) {
        std::fprintf(stderr, "fizzwright-client: %s\n%s", error.c_str(), fizz::client::ClientUsage());
        return fizz::app::kExitBadArguments;
    }
    return fizz::client::RunClient(options);
}
