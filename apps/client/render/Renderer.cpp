#include "apps/client/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "apps/client/render/ModelLibrary.h"
#include "apps/client/text/TextRasterizer.h"

namespace fizz::client {
namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -normalize(uLightDir)), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = uColor.rgb * (0.42 + 0.18 * sky + 0.5 * diffuse);
    fragColor = vec4(lit, uColor.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
out vec2 vLocal;
void main() {
    vLocal = aPos.xz;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kShadowFragment = R"(
in vec2 vLocal;
uniform float uStrength;
out vec4 fragColor;
void main() {
    float d = length(vLocal) * 2.0;
    float a = uStrength * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.08, 0.1, 0.16, a);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uTransform;
uniform vec2 uMin;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPos.xy;
    gl_Position = uTransform * vec4(uMin + aPos.xy * uSize, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform vec2 uSize;
uniform float uCorner;
uniform float uPixelsPerUnit;
uniform int uFill;
uniform float uFillAmount;
uniform int uUseTexture;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (uFill == 1 && vUv.x > uFillAmount) discard;
    if (uFill == 2 && vUv.y > uFillAmount) discard;
    if (uFill == 3) {
        float angle = atan(vUv.x - 0.5, vUv.y - 0.5);
        if (angle < 0.0) angle += 6.2831853;
        if (angle / 6.2831853 > uFillAmount) discard;
    }
    float alpha = uColor.a;
    if (uCorner > 0.0) {
        vec2 p = abs(vUv - 0.5) * uSize;
        vec2 q = p - (uSize * 0.5 - vec2(uCorner));
        float d = length(max(q, 0.0)) - uCorner;
        alpha *= clamp(0.5 - d * uPixelsPerUnit, 0.0, 1.0);
    }
    vec4 color = vec4(uColor.rgb, alpha);
    if (uUseTexture == 1) color.a *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)).a;
    fragColor = color;
}
)";

std::vector<Vertex> UnitSquare() {
    const glm::vec3 n{0, 0, 1};
    return {{{0, 0, 0}, n}, {{1, 0, 0}, n}, {{1, 1, 0}, n}, {{0, 0, 0}, n}, {{1, 1, 0}, n}, {{0, 1, 0}, n}};
}

std::vector<Vertex> FlatSquare() {
    const glm::vec3 n{0, 1, 0};
    const float h = 0.5f;
    return {{{-h, 0, -h}, n}, {{h, 0, h}, n}, {{h, 0, -h}, n}, {{-h, 0, -h}, n}, {{-h, 0, h}, n}, {{h, 0, h}, n}};
}

glm::mat4 PartMatrix(const ModelPart& part) {
    const glm::vec3 r = glm::radians(part.rotation);
    // Turned about z, then x, then y, as the engine turns transforms.
    return glm::translate(glm::mat4(1.0f), part.position) * glm::eulerAngleYXZ(r.y, r.x, r.z) *
           glm::scale(glm::mat4(1.0f), part.size);
}

}  // namespace

Renderer::Renderer(TextRasterizer& text) : rasterizer_(text) {
    lit_ = std::make_unique<ShaderProgram>(kLitVertex, kLitFragment);
    shadow_ = std::make_unique<ShaderProgram>(kShadowVertex, kShadowFragment);
    ui_ = std::make_unique<ShaderProgram>(kUiVertex, kUiFragment);
    shapes_[0] = std::make_unique<GpuMesh>(BuildShape(Shape::Box));
    shapes_[1] = std::make_unique<GpuMesh>(BuildShape(Shape::Cylinder));
    shapes_[2] = std::make_unique<GpuMesh>(BuildShape(Shape::Sphere));
    square_ = std::make_unique<GpuMesh>(UnitSquare());
    flatSquare_ = std::make_unique<GpuMesh>(FlatSquare());
}

Renderer::~Renderer() {
    for (auto& [key, entry] : textCache_) glDeleteTextures(1, &entry.texture);
}

void Renderer::Draw(const DrawList& list, glm::ivec2 viewport) {
    ++frame_;
    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(list.sky.x, list.sky.y, list.sky.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    DrawModels(list);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawShadows(list);
    glDepthMask(GL_TRUE);
    DrawBursts(list);

    glDisable(GL_DEPTH_TEST);
    for (const auto& layer : list.layers) DrawLayer(layer);
    EvictText();
}

void Renderer::DrawModels(const DrawList& list) {
    lit_->Use();
    lit_->Set("uViewProj", list.projection * list.view);
    lit_->Set("uLightDir", list.lightDirection);
    for (const auto& draw : list.models) {
        if (!draw.model) continue;
        for (const auto& part : draw.model->parts) {
            const glm::mat4 world = draw.world * PartMatrix(part);
            lit_->Set("uModel", world);
            lit_->Set("uNormalMatrix", glm::mat3(glm::transpose(glm::inverse(world))));
            lit_->Set("uColor", part.tint ? part.color * draw.tint : part.color);
            shapes_[static_cast<size_t>(part.shape)]->Draw();
        }
    }
}

void Renderer::DrawShadows(const DrawList& list) {
    shadow_->Use();
    shadow_->Set("uStrength", 0.32f);
    const glm::mat4 vp = list.projection * list.view;
    for (const auto& draw : list.models) {
        if (!draw.model || draw.model->shadowRadius <= 0.0f) continue;
        const glm::vec3 at = glm::vec3(draw.world[3]);
        const float side = draw.model->shadowRadius * 2.0f;
        // Just above the floor under the object, so it never fights the floor's depth.
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(at.x, 0.02f, at.z)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(side, 1.0f, side));
        shadow_->Set("uMvp", vp * m);
        flatSquare_->Draw();
    }
}

void Renderer::DrawBursts(const DrawList& list) {
    lit_->Use();
    lit_->Set("uViewProj", list.projection * list.view);
    lit_->Set("uLightDir", list.lightDirection);
    constexpr int kPieces = 10;
    for (const auto& burst : list.bursts) {
        const float t = std::clamp(burst.progress, 0.0f, 1.0f);
        const float spread = burst.size * (0.3f + 1.2f * t);
        const float rise = burst.size * (1.6f * t - 1.4f * t * t);
        const float scale = burst.size * 0.22f * (1.0f - t);
        if (scale <= 0.0f) continue;
        for (int i = 0; i < kPieces; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPieces;
            const glm::vec3 at = burst.position + glm::vec3(std::cos(a) * spread, 1.0f + rise, std::sin(a) * spread);
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), at) * glm::rotate(glm::mat4(1.0f), a + t * 6.0f, glm::vec3(0, 1, 0)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(scale));
            lit_->Set("uModel", m);
            lit_->Set("uNormalMatrix", glm::mat3(glm::transpose(glm::inverse(m))));
            lit_->Set("uColor", burst.color);
            shapes_[0]->Draw();
        }
    }
}

void Renderer::DrawLayer(const UiLayer& layer) {
    ui_->Use();
    ui_->Set("uTransform", layer.transform);
    ui_->Set("uPixelsPerUnit", layer.pixelsPerUnit);
    ui_->Set("uTexture", 0);
    for (const auto& quad : layer.quads) {
        if (quad.color.w > 0.0f && quad.text.empty()) {
            ui_->Set("uMin", quad.min);
            ui_->Set("uSize", quad.size);
            ui_->Set("uColor", quad.color);
            ui_->Set("uCorner", std::min(quad.cornerRadius, 0.5f * std::min(quad.size.x, quad.size.y)));
            ui_->Set("uFill", static_cast<int>(quad.fill));
            ui_->Set("uFillAmount", quad.fillAmount);
            ui_->Set("uUseTexture", 0);
            square_->Draw();
        }
        if (!quad.text.empty()) DrawText(layer, quad);
    }
}

void Renderer::DrawText(const UiLayer& layer, const UiQuad& quad) {
    const int pixels = static_cast<int>(std::lround(quad.fontSize * layer.pixelsPerUnit));
    if (pixels < 4 || quad.color.w <= 0.0f) return;
    const TextTexture* tex = Text(quad.text, pixels, quad.bold);
    if (!tex) return;
    const glm::vec2 size = glm::vec2(static_cast<float>(tex->width), static_cast<float>(tex->height)) / layer.pixelsPerUnit;
    glm::vec2 min = quad.min + glm::vec2(0.0f, 0.5f * (quad.size.y - size.y));
    if (quad.align == 1) min.x += 0.5f * (quad.size.x - size.x);
    if (quad.align == 2) min.x += quad.size.x - size.x;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex->texture);
    ui_->Set("uSize", size);
    ui_->Set("uCorner", 0.0f);
    ui_->Set("uFill", 0);
    ui_->Set("uUseTexture", 1);
    if (quad.outline.w > 0.0f) {
        // A cheap outline: the text in the outline colour shifted around, then the text itself.
        const float o = std::max(1.5f / layer.pixelsPerUnit, quad.fontSize * 0.06f);
        ui_->Set("uColor", quad.outline);
        const glm::vec2 offsets[] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}, {o, o}, {-o, -o}, {o, -o}, {-o, o}};
        for (const auto& off : offsets) {
            ui_->Set("uMin", min + off);
            square_->Draw();
        }
    }
    ui_->Set("uMin", min);
    ui_->Set("uColor", quad.color);
    square_->Draw();
    glBindTexture(GL_TEXTURE_2D, 0);
}

const Renderer::TextTexture* Renderer::Text(const std::string& text, int pixels, bool bold) {
    auto key = std::make_tuple(text, pixels, bold);
    auto it = textCache_.find(key);
    if (it == textCache_.end()) {
        const TextBitmap bitmap = rasterizer_.Render(text, pixels, bold);
        TextTexture entry;
        if (bitmap.width > 0 && bitmap.height > 0) {
            glGenTextures(1, &entry.texture);
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            entry.width = bitmap.width;
            entry.height = bitmap.height;
        }
        it = textCache_.emplace(std::move(key), entry).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

// Texts change every frame (a money counter); textures unused for a few seconds go.
void Renderer::EvictText() {
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frame_ - it->second.lastUsed > 180) {
            glDeleteTextures(1, &it->second.texture);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<uint8_t> Renderer::ReadPixels(glm::ivec2 viewport) const {
    const size_t row = static_cast<size_t>(viewport.x) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(viewport.y));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewport.x, viewport.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < viewport.y; ++y) {
        std::copy_n(bottomUp.data() + static_cast<size_t>(viewport.y - 1 - y) * row, row, topDown.data() + static_cast<size_t>(y) * row);
    }
    return topDown;
}

}  // namespace fizz::client
