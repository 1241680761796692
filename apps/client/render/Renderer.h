// Draws a frame's draw list: lit low-poly models with blob shadows, effect bursts, then the
// interface layers (rounded rectangles, fills and text). OpenGL 3.3 core in its GLES3 subset.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "apps/client/render/DrawList.h"
#include "apps/client/render/GpuMesh.h"
#include "apps/client/render/ShaderProgram.h"

namespace fizz::client {

class TextRasterizer;

class Renderer {
public:
    // Needs a current OpenGL context. Throws std::runtime_error when the shaders do not build.
    explicit Renderer(TextRasterizer& text);
    ~Renderer();

    void Draw(const DrawList& list, glm::ivec2 viewport);
    // The last drawn frame, rows top to bottom, RGBA.
    std::vector<uint8_t> ReadPixels(glm::ivec2 viewport) const;

private:
    struct TextTexture {
        GLuint texture = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };

    void DrawModels(const DrawList& list);
    void DrawShadows(const DrawList& list);
    void DrawBursts(const DrawList& list);
    void DrawLayer(const UiLayer& layer);
    void DrawText(const UiLayer& layer, const UiQuad& quad);
    const TextTexture* Text(const std::string& text, int pixels, bool bold);
    void EvictText();

    TextRasterizer& rasterizer_;
    std::unique_ptr<ShaderProgram> lit_, shadow_, ui_;
    std::array<std::unique_ptr<GpuMesh>, 3> shapes_;
    std::unique_ptr<GpuMesh> square_, flatSquare_;
    std::map<std::tuple<std::string, int, bool>, TextTexture> textCache_;
    uint64_t frame_ = 0;
};

}  // namespace fizz::client
