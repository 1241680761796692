// Developer mode from the program, the environment and game.json, in that order.
#include "engine/core/DeveloperMode.h"

#include <fmt/format.h>

#include "engine/scenefile/GameConfig.h"

namespace fizz {

bool ResolveDeveloperMode(std::optional<bool> programChoice, const char* environmentValue,
                          const GameConfig& config, std::string& warning) {
    warning.clear();
    if (programChoice) return *programChoice;
    if (environmentValue && *environmentValue) {
        const std::string value = environmentValue;
        if (value == "1" || value == "true" || value == "on") return true;
        if (value == "0" || value == "false" || value == "off") return false;
        // A typo must not hand a player's window the money key, nor silently do nothing.
        warning = fmt::format("{}={} is not 1/true/on or 0/false/off; developer mode stays off",
                              kDeveloperModeVariable, value);
        return false;
    }
    return config.developerMode;
}

}  // namespace fizz
