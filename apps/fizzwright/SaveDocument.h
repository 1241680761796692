// A save as a JSON document, for moving a game to another device or attaching it to a bug
// report: every value with its type, and the rows an earlier load set aside.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace fizz::cli {

constexpr int kSaveDocumentVersion = 1;

nlohmann::json SaveToDocument(const std::map<std::string, PrefsValue>& values,
                              const std::vector<nlohmann::json>& setAside);

// Reads the values of a document; false with every problem as "/json/pointer: reason".
bool SaveFromDocument(const nlohmann::json& doc, std::map<std::string, PrefsValue>& values,
                      std::vector<std::string>& problems);

}  // namespace fizz::cli
