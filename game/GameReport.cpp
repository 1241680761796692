#include "game/GameReport.h"

#include "engine/core/Runtime.h"

namespace fizz {

void AddGameReport(Runtime& /*runtime*/, nlohmann::json& /*report*/) {}

}  // namespace fizz
