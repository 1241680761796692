// The low-poly models of content/models: each a list of coloured boxes, cylinders and spheres.
// A part marked "tint" takes the colour of the object that shows the model (a customer's shirt).
#include "apps/client/render/ModelLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <nlohmann/json.hpp>

#include "apps/client/render/JsonErrors.h"
#include "apps/client/render/JsonFolder.h"

namespace fizz::client {
namespace {

using nlohmann::json;

bool ReadVec3(const json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!IsFloatNumber(v[i])) return false;
        out[static_cast<glm::length_t>(i)] = v[i].get<float>();
    }
    return true;
}

bool ReadColor(const json& v, glm::vec4& out) {
    if (v.is_string()) return ParseColor(v.get<std::string>(), out);
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    glm::vec4 c{1.0f};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!IsFloatNumber(v[i])) return false;
        c[static_cast<glm::length_t>(i)] = v[i].get<float>();
    }
    out = c;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseColor(const std::string& text, glm::vec4& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    glm::vec4 c{1.0f};
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[static_cast<glm::length_t>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = c;
    return true;
}

void FinishModel(Model& model) {
    glm::vec3 lo(0.0f), hi(0.0f);
    bool any = false;
    for (auto& part : model.parts) {
        // A box of no height (an inlay laid on a surface, such as a floor tile's face) is drawn
        // as its top face alone: its bottom face lies in the same plane and, drawn later, would
        // show its dark underside. The square has no height to scale, so its matrix keeps an
        // invertible y (normals are taken through the inverse).
        glm::vec3 scale = part.size;
        if (part.shape == Shape::Box && part.size.y == 0.0f) {
            part.shape = Shape::Square;
            scale.y = 1.0f;
        }
        const glm::vec3 r = glm::radians(part.rotation);
        // Turned about z, then x, then y, as the engine turns transforms.
        part.local = glm::translate(glm::mat4(1.0f), part.position) * glm::eulerAngleYXZ(r.y, r.x, r.z) *
                     glm::scale(glm::mat4(1.0f), scale);
        // Every shape fits in the unit cube round the origin (the square in its middle plane).
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
            const glm::vec3 p = glm::vec3(part.local * glm::vec4(c, 1.0f));
            lo = any ? glm::min(lo, p) : p;
            hi = any ? glm::max(hi, p) : p;
            any = true;
        }
    }
    model.boundsCenter = 0.5f * (lo + hi);
    model.boundsRadius = 0.5f * glm::length(hi - lo);
}

bool ModelLibrary::Parse(const std::string& file, const std::string& text, Model& out,
                         std::vector<std::string>& errors) {
    JsonErrors report(file, errors);
    nlohmann::json doc;
    if (!report.ParseWithList(text, "parts", doc)) return false;
    Model model;
    if (doc.contains("shadowRadius")) {
        if (IsFloatNumber(doc["shadowRadius"]))
            model.shadowRadius = doc["shadowRadius"].get<float>();
        else
            report.Fail("/shadowRadius", "expected a number");
    }
    const auto& parts = doc["parts"];
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string at = fmt::format("/parts/{}", i);
        const json& p = parts[i];
        if (!p.is_object()) {
            report.Fail(at, "expected an object");
            continue;
        }
        ModelPart part;
        const std::string shape = p.value("shape", std::string());
        if (shape == "box")
            part.shape = Shape::Box;
        else if (shape == "cylinder")
            part.shape = Shape::Cylinder;
        else if (shape == "sphere")
            part.shape = Shape::Sphere;
        else
            report.Fail(at + "/shape", "expected \"box\", \"cylinder\" or \"sphere\"");
        if (p.contains("position") && !ReadVec3(p["position"], part.position))
            report.Fail(at + "/position", "expected [x, y, z]");
        if (p.contains("size") && !ReadVec3(p["size"], part.size))
            report.Fail(at + "/size", "expected [x, y, z]");
        if (p.contains("rotation") && !ReadVec3(p["rotation"], part.rotation))
            report.Fail(at + "/rotation", "expected [x, y, z] in degrees");
        if (p.contains("color") && !ReadColor(p["color"], part.color))
            report.Fail(at + "/color", "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
        if (p.contains("tint")) {
            if (p["tint"].is_boolean())
                part.tint = p["tint"].get<bool>();
            else
                report.Fail(at + "/tint", "expected true or false");
        }
        for (const auto& item : p.items()) {
            static const char* known[] = {"shape", "position", "size", "rotation", "color", "tint"};
            // A named key, not a structured binding: Clang 14 (the web build) cannot capture those.
            const std::string& key = item.key();
            if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return key == k; })) {
                report.Fail(at + "/" + key, "unknown field");
            }
        }
        model.parts.push_back(part);
    }
    if (report.Any()) return false;
    FinishModel(model);
    out = std::move(model);
    return true;
}

void ModelLibrary::LoadFolder(const std::string& folder, std::vector<std::string>& errors) {
    ForEachJsonFile(folder, errors, [&](const std::string& path, const std::string& name, const std::string& text) {
        Model model;
        if (Parse(path, text, model, errors)) models_[name] = std::move(model);
    });
}

const Model* ModelLibrary::Find(const std::string& name) const {
    auto it = models_.find(name);
    return it == models_.end() ? nullptr : &it->second;
}

}  // namespace fizz::client
