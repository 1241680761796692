// Draws a frame's draw list in a handful of calls: the merged scenery (one call a patch in view),
// the other model parts instanced (one call a shape), all blob shadows in one call, the effect
// bursts in one, then the whole interface, rectangles and text, in one call from one vertex
// buffer and one glyph atlas. OpenGL 3.3 core in its GLES3 subset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apps/client/render/DrawList.h"
#include "apps/client/render/GlBuffers.h"
#include "apps/client/render/ShaderProgram.h"
#include "apps/client/render/UiBatch.h"
#include "apps/client/text/GlyphAtlas.h"

namespace fizz::client {

class TextRasterizer;

class Renderer {
public:
    // Needs a current OpenGL context. Throws std::runtime_error when the shaders do not build.
    explicit Renderer(TextRasterizer& text);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const DrawList& list, glm::ivec2 viewport);
    // Waits until the GPU has drawn everything asked of it. Off screen nothing else ever does, and
    // the driver would keep every frame's commands queued.
    void Finish() const;
    // Rasterizes the glyphs the layers' texts need into the atlas, drawing nothing, until more
    // than half of the atlas holds glyphs (UiBatch::Warm).
    void WarmText(const UiLayers& layers);
    // The last drawn frame, rows top to bottom, RGBA.
    std::vector<uint8_t> ReadPixels(glm::ivec2 viewport) const;
    // What the last Draw cost.
    const RenderStats& stats() const { return stats_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    struct SceneryUpload {
        Mesh mesh;
        uint64_t build = 0;
        uint64_t lastDrawn = 0;
    };

    void Prepare(const DrawList& list);
    void DrawScenery(const DrawList& list, const glm::mat4& viewProjection);
    void DrawInstances(GLuint vao, const std::vector<PartInstance>& instances, StreamBuffer& buffer, GLsizei vertices);
    void DrawInterface();
    void UploadAtlas();
    void BindVertexArray(GLuint vao);
    void ForgetUnusedScenery();

    std::unique_ptr<ShaderProgram> lit_, scenery_, shadow_, ui_;
    std::array<Mesh, kShapeCount> shapes_;  // by Shape, each with its instance buffer attached
    std::array<StreamBuffer, kShapeCount> partBuffers_;
    Mesh bursts_;  // a box with its own instance buffer: drawn blended, after the shadows
    StreamBuffer burstBuffer_;
    Mesh shadowQuad_;
    StreamBuffer shadowBuffer_;
    GLuint uiVao_ = 0, uiIndices_ = 0;
    size_t uiIndexQuads_ = 0;
    StreamBuffer uiBuffer_;
    GLuint atlasTexture_ = 0;
    GlyphAtlas atlas_;
    UiBatch uiBatch_;
    std::unordered_map<const SceneryMesh*, SceneryUpload> sceneryUploads_;

    // Scratch, kept between frames.
    std::vector<PartInstance> burstInstances_;
    std::vector<UiVertex> uiVertices_;
    RenderStats stats_;
    uint64_t frame_ = 0;
};

}  // namespace fizz::client
