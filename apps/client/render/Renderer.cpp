// Shaders, vertex arrays and the calls of a frame: scenery, instances, shadows, bursts, interface.
#include "apps/client/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/FrameReport.h"
#include "apps/client/render/Shapes.h"
#include "apps/client/text/TextRasterizer.h"

namespace fizz::client {
namespace {

// Vertex stages ask for full precision: merged scenery holds world positions, which half-float
// precision (allowed by OpenGL ES for mediump) would round to a few centimetres.
const char* kLitVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aWorld;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = aNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * aWorld * vec4(aPos, 1.0);
}
)";

// Merged scenery: the vertices are in world space already.
const char* kSceneryVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shared by the instanced shapes and the merged scenery. The brightness factor is 0.42 for a face
// looking straight down away from the light, and at most 0.42 + 0.18 + 0.5 = 1.1 for one looking
// up into it. The normal is normalized here because the normal matrix changes its length when a
// part is scaled.
const char* kLitFragment = R"(
in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uLightDir;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -normalize(uLightDir)), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = vColor.rgb * (0.42 + 0.18 * sky + 0.5 * diffuse);
    fragColor = vec4(lit, vColor.a);
}
)";

// Lays the square flat at height 0.02, whatever the ground below it: centre x 5 and side 2 put the
// corner at local x 0.5 at world x 6. Location 1 is the instance here, not a normal.
const char* kShadowVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aShadow;  // centre x, centre z, side
uniform mat4 uViewProj;
out vec2 vLocal;
void main() {
    vLocal = aPos.xz;
    gl_Position = uViewProj * vec4(aShadow.x + aPos.x * aShadow.z, 0.02, aShadow.y + aPos.z * aShadow.z, 1.0);
}
)";

// The distance d is 0 in the middle and 1 half a side out. Full strength holds up to 0.35 and
// fades to nothing at 1, so the corners (d about 1.41) stay clear and the square looks round.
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

// Positions arrive in clip space, so there is no matrix to set and layers with different
// transforms can share one draw. A flat output takes one vertex's value for the whole triangle, so
// the four vertices of a quad must agree on size, colour, shape and the glyph flag.
const char* kUiVertex = R"(
precision highp float;
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec3 aGlyph;
out vec2 vUv;
out vec2 vGlyphUv;
flat out vec2 vSize;
flat out vec4 vColor;
flat out vec4 vShape;
flat out float vIsGlyph;
void main() {
    vUv = aLocal;
    vGlyphUv = aGlyph.xy;
    vSize = aSize;
    vColor = aColor;
    vShape = aShape;
    vIsGlyph = aGlyph.z;
    gl_Position = aClip;
}
)";

// Fill 1 keeps x up to the amount, 2 keeps y up to it, and 3 keeps the angle that starts at +y and
// turns towards +x, so 0.25 leaves the quarter between them. Rounded corners use the distance d to
// the outline in layer units, turned into pixels: alpha is halved on the outline and fades over
// one pixel. For size 100 by 40 and radius 8, the middle of the top edge gives p = (0, 20), q =
// (-42, 8) and d = 0. Glyph quads multiply their alpha by the atlas's red channel.
const char* kUiFragment = R"(
in vec2 vUv;
in vec2 vGlyphUv;
flat in vec2 vSize;
flat in vec4 vColor;
flat in vec4 vShape;  // corner radius, pixels per unit, fill, fill amount
flat in float vIsGlyph;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    int fill = int(vShape.z + 0.5);
    float fillAmount = vShape.w;
    if (fill == 1 && vUv.x > fillAmount) discard;
    if (fill == 2 && vUv.y > fillAmount) discard;
    if (fill == 3) {
        float angle = atan(vUv.x - 0.5, vUv.y - 0.5);
        if (angle < 0.0) angle += 6.2831853;
        if (angle / 6.2831853 > fillAmount) discard;
    }
    float alpha = vColor.a;
    float corner = vShape.x;
    if (corner > 0.0) {
        vec2 p = abs(vUv - 0.5) * vSize;
        vec2 q = p - (vSize * 0.5 - vec2(corner));
        float d = length(max(q, 0.0)) - corner;
        alpha *= clamp(0.5 - d * vShape.y, 0.0, 1.0);
    }
    if (vIsGlyph > 0.5) alpha *= texture(uAtlas, vGlyphUv).r;
    fragColor = vec4(vColor.rgb, alpha);
}
)";

// With a buffer bound, OpenGL reads the pointer argument as a byte offset into it.
void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Records into the bound vertex array a reference to the buffer bound as GL_ARRAY_BUFFER, so both
// must be bound first. Divisor 0 steps the attribute per vertex, 1 per instance.
void FloatAttribute(GLuint location, GLint components, GLsizei stride, size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, Offset(offset));
    glVertexAttribDivisor(location, divisor);
}

// A vertex array over a static position-and-normal list; the array stays bound.
void MakeShapeMesh(const std::vector<Vertex>& vertices, GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    FloatAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
    FloatAttribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal));
}

// The per-instance world matrix (locations 2-5), normal matrix (6-8) and colour (9).
void AttachPartInstances(GLuint buffer) {
    // Adds to the vertex array that MakeShapeMesh left bound. The array remembers the buffer's
    // name, not its storage, so later refills need no new setup.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(sizeof(PartInstance));
    // A matrix attribute takes one location per column, and glm stores columns one after another:
    // world's column 2 goes to location 4 at byte 32 of the matrix.
    for (GLuint c = 0; c < 4; ++c) FloatAttribute(2 + c, 4, stride, offsetof(PartInstance, world) + c * sizeof(glm::vec4), 1);
    for (GLuint c = 0; c < 3; ++c) FloatAttribute(6 + c, 3, stride, offsetof(PartInstance, normalMatrix) + c * sizeof(glm::vec3), 1);
    FloatAttribute(9, 4, stride, offsetof(PartInstance, color), 1);
}

void DeleteMesh(GLuint vao, GLuint vbo) {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

}  // namespace

// The context must be current before construction starts, since the stream buffers among the
// members already create their OpenGL names. The buffers are only tied to vertex arrays here; a
// frame fills them later.
Renderer::Renderer(TextRasterizer& text) : atlas_(text) {
    lit_ = std::make_unique<ShaderProgram>(kLitVertex, kLitFragment);
    scenery_ = std::make_unique<ShaderProgram>(kSceneryVertex, kLitFragment);
    shadow_ = std::make_unique<ShaderProgram>(kShadowVertex, kShadowFragment);
    ui_ = std::make_unique<ShaderProgram>(kUiVertex, kUiFragment);

    // The enum's value indexes shapes_, partBuffers_ and the draw list's parts alike, so a shape
    // missing from this list would have no mesh to draw.
    for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Square}) {
        const size_t i = static_cast<size_t>(s);
        const std::vector<Vertex> vertices = BuildShape(s);
        MakeShapeMesh(vertices, shapes_[i].vao, shapes_[i].vbo);
        shapes_[i].count = static_cast<GLsizei>(vertices.size());
        AttachPartInstances(partBuffers_[i].id());
        // Bursts get a box with its own vertex array because their instances come from another
        // buffer and are drawn in a later, blended pass.
        if (s == Shape::Box) {
            MakeShapeMesh(vertices, bursts_.vao, bursts_.vbo);
            bursts_.count = shapes_[i].count;
            AttachPartInstances(burstBuffer_.id());
        }
    }
    MakeShapeMesh(BuildSquare(), shadowQuad_.vao, shadowQuad_.vbo);
    shadowQuad_.count = 6;
    glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_.id());
    // Points location 1, which MakeShapeMesh set to the normals, at the instances instead. All
    // four floats of ShadowInstance are read as one vec4.
    FloatAttribute(1, 4, sizeof(ShadowInstance), 0, 1);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiIndices_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_.id());
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    FloatAttribute(0, 4, stride, offsetof(UiVertex, clip));
    FloatAttribute(1, 2, stride, offsetof(UiVertex, local));
    FloatAttribute(2, 2, stride, offsetof(UiVertex, size));
    FloatAttribute(3, 4, stride, offsetof(UiVertex, color));
    FloatAttribute(4, 4, stride, offsetof(UiVertex, shape));
    FloatAttribute(5, 3, stride, offsetof(UiVertex, glyph));
    // The index buffer binding belongs to the vertex array, so it must be made while uiVao_ is
    // bound. Its contents come with the first interface drawn.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Atlas rows are one byte a pixel with no padding; the default alignment of 4 would misread
    // widths that are not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.size(), atlas_.size(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    int first = 0, end = 0;
    atlas_.TakeChangedRows(first, end);  // all of it, just uploaded
    // The first restaurant's interface is 460-770 vertices; a shop or a bonus panel adds a few hundred.
    uiBatch_.MakeRoom(4096, uiVertices_);
}

// Needs the same context still current. The stream buffers are not listed because they delete
// themselves as members, after this body.
Renderer::~Renderer() {
    for (auto& [mesh, upload] : sceneryUploads_) DeleteMesh(upload.mesh.vao, upload.mesh.vbo);
    for (auto& s : shapes_) DeleteMesh(s.vao, s.vbo);
    DeleteMesh(bursts_.vao, bursts_.vbo);
    DeleteMesh(shadowQuad_.vao, shadowQuad_.vbo);
    glDeleteBuffers(1, &uiIndices_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteTextures(1, &atlasTexture_);
}

// The order of passes matters: opaque scenery and parts fill the depth buffer, then shadows and
// bursts blend over them, and the interface goes on top of everything. Prepare runs first, so its
// cost is measured apart from the OpenGL calls.
void Renderer::Draw(const DrawList& list, glm::ivec2 viewport) {
    using Clock = std::chrono::steady_clock;
    ++frame_;
    stats_ = RenderStats{};
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuMicroseconds();
    const long long allocsStart = AllocationsSoFar();
    Prepare(list);
    const long long allocsEnd = AllocationsSoFar();
    stats_.prepareCpuUs = ThreadCpuMicroseconds() - cpuStart;
    stats_.prepareAllocs = allocsStart >= 0 ? allocsEnd - allocsStart : -1;
    const auto prepared = Clock::now();

    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(list.sky.x, list.sky.y, list.sky.z, 1.0f);
    // Clearing depth obeys the depth mask, which is why the mask is turned on again after the
    // shadows.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Both sides of each triangle are drawn, so the winding of the vertices does not matter.
    glDisable(GL_CULL_FACE);
    const glm::mat4 viewProjection = list.projection * list.view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // With blending off, a part's alpha does not let the background through.
    glDisable(GL_BLEND);
    DrawScenery(list, viewProjection);
    lit_->Use();
    lit_->Set("uViewProj", viewProjection);
    lit_->Set("uLightDir", list.lightDirection);
    for (size_t s = 0; s < shapes_.size(); ++s) DrawInstances(shapes_[s].vao, list.parts[s], partBuffers_[s], shapes_[s].count);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Shadows are tested against the scene's depth but do not write their own, so they cannot hide
    // each other or the bursts.
    glDepthMask(GL_FALSE);
    if (!list.shadows.empty()) {
        shadow_->Use();
        shadow_->Set("uViewProj", viewProjection);
        shadow_->Set("uStrength", 0.32f);
        shadowBuffer_.Upload(list.shadows.data(), list.shadows.size() * sizeof(ShadowInstance), stats_);
        BindVertexArray(shadowQuad_.vao);
        glDrawArraysInstanced(GL_TRIANGLES, 0, shadowQuad_.count, static_cast<GLsizei>(list.shadows.size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    if (!burstInstances_.empty()) {
        // Uniforms belong to the program, so the camera and light set before the parts still hold;
        // only the program has to be made current again.
        lit_->Use();
        DrawInstances(bursts_.vao, burstInstances_, burstBuffer_, bursts_.count);
    }

    // Later quads simply cover earlier ones, so the layers' order decides what is on top, and a
    // world canvas is not hidden by models in front of it. Blending stays on from the passes
    // above.
    glDisable(GL_DEPTH_TEST);
    DrawInterface();
    BindVertexArray(0);
    ForgetUnusedScenery();

    stats_.uniformUploads = lit_->TakeUploads() + scenery_->TakeUploads() + shadow_->TakeUploads() + ui_->TakeUploads();
    // This marks when the calls were handed over; the GPU may still be working on them.
    const auto submitted = Clock::now();
    stats_.prepareSeconds = std::chrono::duration<double>(prepared - start).count();
    stats_.submitSeconds = std::chrono::duration<double>(submitted - prepared).count();
}

// Everything built on the CPU before OpenGL is asked for anything: the bursts' cubes, the
// interface's vertices and the glyphs they need.
void Renderer::Prepare(const DrawList& list) {
    burstInstances_.clear();
    constexpr int kPieces = 10;
    for (const auto& burst : list.bursts) {
        // For size 1 halfway through, spread is 0.9, rise 0.8 - 0.35 = 0.45 and scale 0.11. The
        // cubes climb until t is about 0.57, then sink a little.
        const float t = std::clamp(burst.progress, 0.0f, 1.0f);
        const float spread = burst.size * (0.3f + 1.2f * t);
        const float rise = burst.size * (1.6f * t - 1.4f * t * t);
        const float scale = burst.size * 0.22f * (1.0f - t);
        // At the end of a burst the scale is 0, and such a matrix has no inverse for the normals
        // below.
        if (scale <= 0.0f) continue;
        for (int i = 0; i < kPieces; ++i) {
            // Ten cubes stand 36 degrees apart on a circle; the same angle starts each cube's own
            // spin.
            const float a = 6.2831853f * static_cast<float>(i) / kPieces;
            const glm::vec3 at = burst.position + glm::vec3(std::cos(a) * spread, 1.0f + rise, std::sin(a) * spread);
            const glm::mat4 m = glm::translate(glm::mat4(1.0f), at) * glm::rotate(glm::mat4(1.0f), a + t * 6.0f, glm::vec3(0, 1, 0)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(scale));
            // The inverse transpose lengthens normals as the cube shrinks (about 9 times at scale
            // 0.11); the fragment shader normalizes them.
            burstInstances_.push_back({m, glm::transpose(glm::inverse(glm::mat3(m))), burst.color});
        }
    }
    if (!uiBatch_.Build(list.layers, atlas_, uiVertices_)) {
        // The atlas is full: start it again with only what this frame shows.
        atlas_.Clear();
        // The whole list is built again, not just the rest, because the vertices hold glyph places
        // in the atlas that was just emptied.
        uiBatch_.Build(list.layers, atlas_, uiVertices_);
    }
}

// GPU copies are kept by mesh address and refreshed when the build number differs. As that number
// is unique to each build, a new mesh at a freed mesh's address is noticed too. The listed
// pointers must stay valid during this call.
void Renderer::DrawScenery(const DrawList& list, const glm::mat4& viewProjection) {
    if (list.scenery.empty()) return;
    scenery_->Use();
    scenery_->Set("uViewProj", viewProjection);
    scenery_->Set("uLightDir", list.lightDirection);
    for (const SceneryMesh* mesh : list.scenery) {
        auto [at, fresh] = sceneryUploads_.try_emplace(mesh);
        SceneryUpload& upload = at->second;
        if (fresh) {
            glGenVertexArrays(1, &upload.mesh.vao);
            glGenBuffers(1, &upload.mesh.vbo);
            glBindVertexArray(upload.mesh.vao);
            ++stats_.vertexArrayBinds;
            glBindBuffer(GL_ARRAY_BUFFER, upload.mesh.vbo);
            const auto stride = static_cast<GLsizei>(sizeof(SceneryVertex));
            FloatAttribute(0, 3, stride, offsetof(SceneryVertex, position));
            FloatAttribute(1, 3, stride, offsetof(SceneryVertex, normal));
            FloatAttribute(2, 4, stride, offsetof(SceneryVertex, color));
        }
        if (fresh || upload.build != mesh->build) {
            const size_t bytes = mesh->vertices.size() * sizeof(SceneryVertex);
            // Needed for a known mesh as well, since another buffer may be bound by now. Refilling
            // under the same name keeps the vertex array's layout valid.
            glBindBuffer(GL_ARRAY_BUFFER, upload.mesh.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), mesh->vertices.data(), GL_STATIC_DRAW);
            stats_.bytesUploaded += bytes;
            upload.mesh.count = static_cast<GLsizei>(mesh->vertices.size());
            upload.build = mesh->build;
        }
        upload.lastDrawn = frame_;
        BindVertexArray(upload.mesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, upload.mesh.count);
        ++stats_.drawCalls;
    }
}

// The caller sets the program and its uniforms first, and the vertex array must have been tied to
// this same buffer by AttachPartInstances. An empty list costs no call.
void Renderer::DrawInstances(GLuint vao, const std::vector<PartInstance>& instances, StreamBuffer& buffer, GLsizei vertices) {
    if (instances.empty()) return;
    buffer.Upload(instances.data(), instances.size() * sizeof(PartInstance), stats_);
    BindVertexArray(vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, static_cast<GLsizei>(instances.size()));
    ++stats_.drawCalls;
}

// Draws what Prepare left in uiVertices_, four vertices a quad, as a single call. The atlas goes
// up first so that glyphs added during Prepare are in the texture when it is sampled.
void Renderer::DrawInterface() {
    if (uiVertices_.empty()) return;
    UploadAtlas();
    ui_->Use();
    ui_->Set("uAtlas", 0);
    // Must come before the index buffer is bound below, or that binding would land in another
    // vertex array.
    BindVertexArray(uiVao_);
    const size_t quads = uiVertices_.size() / 4;
    // With room for 100 quads, a frame of 120 makes room for 200, so small increases do not
    // rebuild the pattern each time.
    if (quads > uiIndexQuads_) {
        // Two triangles a quad; the pattern only grows.
        uiIndexQuads_ = std::max(quads, uiIndexQuads_ * 2);
        std::vector<uint32_t> indices;
        indices.reserve(uiIndexQuads_ * 6);
        for (uint32_t q = 0; q < uiIndexQuads_; ++q) {
            // Quad 2 gives 8, 9, 10, 8, 10, 11, which fills the rectangle only if its vertices go
            // round it in order.
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + i);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        stats_.bytesUploaded += indices.size() * sizeof(uint32_t);
    }
    uiBuffer_.Upload(uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex), stats_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Counts this frame's quads, not the room in the index buffer, whose remaining indices would
    // point past the uploaded vertices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::UploadAtlas() {
    int first = 0, end = 0;
    if (!atlas_.TakeChangedRows(first, end)) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t offset = static_cast<size_t>(first) * static_cast<size_t>(atlas_.size());
    // Sends whole rows from first up to but not including end. In an atlas 512 wide, rows 10 to 14
    // start at byte 5120 and take 4 * 512 = 2048 bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas_.size(), end - first, GL_RED, GL_UNSIGNED_BYTE, atlas_.pixels().data() + offset);
    stats_.bytesUploaded += static_cast<size_t>(end - first) * static_cast<size_t>(atlas_.size());
}

void Renderer::BindVertexArray(GLuint vao) {
    glBindVertexArray(vao);
    // Unbinding with 0 is not counted.
    if (vao) ++stats_.vertexArrayBinds;
}

// Meshes of scenery that is gone (or has long been out of view) give their GPU memory back; the
// scenery keeps its vertices, so one that comes back is uploaded again.
void Renderer::ForgetUnusedScenery() {
    constexpr uint64_t kKeepFrames = 300;
    if (frame_ % 60 != 0) return;
    for (auto it = sceneryUploads_.begin(); it != sceneryUploads_.end();) {
        // Checked every 60 frames, so a mesh goes 301 to 360 frames after it was last drawn: one
        // last drawn in frame 120 survives frame 420 (exactly 300) and goes in 480. The key is not
        // dereferenced, so the mesh itself may be gone already.
        if (frame_ - it->second.lastDrawn > kKeepFrames) {
            DeleteMesh(it->second.mesh.vao, it->second.mesh.vbo);
            it = sceneryUploads_.erase(it);
        } else {
            ++it;
        }
    }
}

// Works on the atlas in memory; rows it changes reach the texture in the next frame that draws an
// interface.
void Renderer::WarmText(const UiLayers& layers) { uiBatch_.Warm(layers, atlas_); }

// Blocks until the GPU has carried out every call so far, unlike the end of Draw.
void Renderer::Finish() const { glFinish(); }

// OpenGL returns the bottom row first, so the rows are copied in reverse: at height 3, output row
// 0 comes from row 2. Each pixel is four bytes, RGBA.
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
