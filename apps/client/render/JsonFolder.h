// Reads every .json file of a content folder (models, sprites): its path, its name without the
// extension and its text. A folder that does not exist has no files.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fizz::client {

inline void ForEachJsonFile(const std::string& folder,
                            const std::function<void(const std::string& path, const std::string& name, const std::string& text)>& visit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        visit(entry.path().string(), entry.path().stem().string(), text.str());
    }
}

}  // namespace fizz::client
