// The game's configuration from content/game.json: the scene list, the named layers, and the
// sections read by other parts (game settings, outside services).
#include "engine/scenefile/GameConfig.h"

#include <fmt/format.h>

namespace fizz {

// Matching is exact and case-sensitive; if a name is listed twice, the lower index wins.
int GameConfig::LayerIndex(const std::string& layerName) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == layerName) return static_cast<int>(i);
    }
    return -1;
}

const std::string& GameConfig::LayerName(int index) const {
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const std::string unknown;
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) return unknown;
    return layers[static_cast<size_t>(index)];
}

bool ParseGameConfig(const nlohmann::json& document, const std::string& file, GameConfig& config,
                     std::vector<std::string>& errors) {
    // The list may already hold errors from elsewhere, so success means that none were added here,
    // not that the list is empty.
    size_t before = errors.size();
    config.file = file;
    if (!document.is_object()) {
        errors.push_back(fmt::format("{}: the document must be an object", file));
        return false;
    }
    auto scenes = document.find("scenes");
    if (scenes == document.end() || !scenes->is_array() || scenes->empty()) {
        errors.push_back(fmt::format("{}: /scenes: must be a non-empty array of scene files", file));
    } else {
        // Old scenes are dropped only once the new value is known to be a non-empty array. Bad
        // entries are skipped: ["a", 5, "b"] reports /scenes/1 and leaves "a" and "b" at 0 and 1.
        config.scenes.clear();
        for (size_t i = 0; i < scenes->size(); ++i) {
            const auto& s = (*scenes)[i];
            if (!s.is_string() || s.get<std::string>().empty())
                errors.push_back(fmt::format("{}: /scenes/{}: must be a file name", file, i));
            else
                config.scenes.push_back(s.get<std::string>());
        }
    }
    if (auto layers = document.find("layers"); layers != document.end()) {
        if (!layers->is_array()) {
            errors.push_back(fmt::format("{}: /layers: must be an array of names", file));
        } else {
            // Clears the built-in "Default" as well, so the file has to list it first itself.
            // Without a "layers" key the list stays as it was.
            config.layers.clear();
            for (size_t i = 0; i < layers->size(); ++i) {
                if (!(*layers)[i].is_string())
                    errors.push_back(fmt::format("{}: /layers/{}: must be a name", file, i));
                else
                    config.layers.push_back((*layers)[i].get<std::string>());
            }
            // Tests the names that were kept, and checks for an empty list before looking at the
            // first.
            if (config.layers.empty() || config.layers[0] != "Default")
                errors.push_back(fmt::format("{}: /layers: the first layer must be \"Default\"", file));
        }
    }
    for (const char* section : {"settings", "services"}) {
        auto it = document.find(section);
        if (it == document.end()) continue;
        if (!it->is_object()) {
            errors.push_back(fmt::format("{}: /{}: must be an object", file, section));
            continue;
        }
        (std::string(section) == "settings" ? config.settings : config.services) = *it;
    }
    // Looked up after the sections are stored, so it sees the settings just read. Without the key,
    // developerMode keeps its earlier value.
    if (auto mode = config.settings.find("developerMode"); mode != config.settings.end()) {
        if (mode->is_boolean())
            config.developerMode = mode->get<bool>();
        else
            errors.push_back(fmt::format("{}: /settings/developerMode: must be true or false", file));
    }
    return errors.size() == before;
}

}  // namespace fizz
