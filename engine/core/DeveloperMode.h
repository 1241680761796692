// Whether the developer keys (free money, the next tutorial step, ...) work in a run: off for
// players unless a developer asks for them.
#pragma once

#include <optional>
#include <string>

namespace fizz {

struct GameConfig;

// The environment variable that turns developer mode on ("1", "true", "on") or off ("0",
// "false", "off") over what game.json says.
inline constexpr const char* kDeveloperModeVariable = "FIZZ_DEVELOPER_MODE";

// The program's own choice wins (tests, the simulator and off-screen client runs turn it on);
// else the environment variable; else game.json's "settings": {"developerMode": ...}; else off.
// A variable that is none of the six words leaves the mode off and says so in `warning`.
bool ResolveDeveloperMode(std::optional<bool> programChoice, const char* environmentValue,
                          const GameConfig& config, std::string& warning);

}  // namespace fizz
