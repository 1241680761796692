// Reads every .json file of a content folder (models, sprites): its path, its name without the
// extension and its text. A folder that does not exist has no files; a file that cannot be read
// (too large, unreadable) is one error line.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scenefile/JsonFile.h"

namespace fizz::client {

inline void ForEachJsonFile(const std::string& folder, std::vector<std::string>& errors,
                            const std::function<void(const std::string& path, const std::string& name, const std::string& text)>& visit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::string text;
        JsonProblem problem;
        if (!ReadContentText(entry.path().string(), text, problem)) {
            errors.push_back(entry.path().string() + ": /: " + problem.reason);
            continue;
        }
        visit(entry.path().string(), entry.path().stem().string(), text);
    }
}

}  // namespace fizz::client
