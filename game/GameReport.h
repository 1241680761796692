// What the command line's simulate reports about a running game, as JSON fields.
#pragma once

#include <nlohmann/json.hpp>

namespace fizz {

class Runtime;

// Adds the game's figures (money, served customers, ...) to a report.
void AddGameReport(Runtime& runtime, nlohmann::json& report);

}  // namespace fizz
