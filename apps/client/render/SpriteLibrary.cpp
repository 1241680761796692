// The pictures of content/sprites: flat 2D icons (a burger, fries, a cola, a coin, an arrow)
// drawn from rounded rectangles in the unit square, so the game needs no image files.
#include "apps/client/render/SpriteLibrary.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "apps/client/render/JsonErrors.h"
#include "apps/client/render/JsonFolder.h"
#include "apps/client/render/ModelLibrary.h"

namespace fizz::client {
namespace {

// Turns sprite JSON into lists of coloured rounded rectangles and keeps them by name. LoadFolder
// hands each file's text to Parse, which checks it shape by shape through the helper here and
// gathers errors instead of stopping at the first. Only a sprite that parsed without errors is
// stored, where Find can look it up. The helper leaves its output alone unless both numbers are
// valid.
bool ReadVec2(const nlohmann::json& v, glm::vec2& out) {
    if (!v.is_array() || v.size() != 2 || !IsFloatNumber(v[0]) || !IsFloatNumber(v[1])) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

}  // namespace

bool SpriteLibrary::Parse(const std::string& file, const std::string& text, Sprite& out,
                          std::vector<std::string>& errors) {
    using nlohmann::json;
    JsonErrors report(file, errors);
    nlohmann::json doc;
    if (!report.ParseWithList(text, "shapes", doc)) return false;
    Sprite sprite;
    for (size_t i = 0; i < doc["shapes"].size(); ++i) {
        const json& s = doc["shapes"][i];
        // A JSON pointer to the shape, counted from 0: a bad corner in the third shape is reported
        // at /shapes/2/corner.
        const std::string at = fmt::format("/shapes/{}", i);
        SpriteShape shape;
        if (!s.is_object()) {
            report.Fail(at, "expected an object");
            // Going on would add misleading errors about a missing min, size and color.
            continue;
        }
        // The contains test must come first: reading an absent key of a const json with [] is
        // undefined.
        if (!s.contains("min") || !ReadVec2(s["min"], shape.min))
            report.Fail(at + "/min", "expected [x, y] in 0..1");
        if (!s.contains("size") || !ReadVec2(s["size"], shape.size))
            report.Fail(at + "/size", "expected [width, height] in 0..1");
        if (s.contains("corner")) {
            if (IsFloatNumber(s["corner"]))
                shape.corner = s["corner"].get<float>();
            else
                report.Fail(at + "/corner", "expected a number");
        }
        if (!s.contains("color") || !s["color"].is_string() ||
            !ParseColor(s["color"].get<std::string>(), shape.color)) {
            report.Fail(at + "/color", "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        // A shape with errors is still added, holding defaults for what failed; the check after
        // the loop discards the whole sprite then.
        sprite.shapes.push_back(shape);
    }
    if (report.Any()) return false;
    // The caller's sprite is touched only on success.
    out = std::move(sprite);
    return true;
}

void SpriteLibrary::LoadFolder(const std::string& folder, std::vector<std::string>& errors) {
    ForEachJsonFile(folder, errors, [&](const std::string& path, const std::string& name, const std::string& text) {
        Sprite sprite;
        // A later file of the same name replaces the earlier sprite, while a broken one leaves it
        // in place.
        if (Parse(path, text, sprite, errors)) sprites_[name] = std::move(sprite);
    });
}

// Null for an unknown name. Map entries do not move, so the pointer stays good while other sprites
// are added.
const Sprite* SpriteLibrary::Find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace fizz::client
