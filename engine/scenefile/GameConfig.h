// The game's configuration from content/game.json: the scene list, the named layers, and the
// sections read by other parts (game settings, outside services).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fizz {

struct GameConfig {
    std::string file;                 // where it was read from
    std::vector<std::string> scenes;  // scene files relative to the content root; 0 is the loading scene
    std::vector<std::string> layers{"Default"};
    nlohmann::json settings = nlohmann::json::object();  // "settings"
    // "settings": {"developerMode": true} lets the developer keys work (off for players).
    bool developerMode = false;
    nlohmann::json services = nlohmann::json::object();  // "services"

    int LayerIndex(const std::string& layerName) const;  // -1 when unknown
    const std::string& LayerName(int index) const;
};

// Fills config from a parsed game.json; every problem is added to errors as one line.
bool ParseGameConfig(const nlohmann::json& document, const std::string& file, GameConfig& config,
                     std::vector<std::string>& errors);

}  // namespace fizz
