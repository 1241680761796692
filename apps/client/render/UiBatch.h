// The frame's interface as one vertex list: every layer's rectangles and every glyph of every
// text, in drawing order and already in clip space, so the renderer draws all of it in one call.
// A rectangle keeps what its pixels need (its own 0..1 coordinates, size, corner, fill); a glyph
// points into the glyph atlas.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "apps/client/render/DrawList.h"

namespace fizz::client {

class GlyphAtlas;

struct UiVertex {
    glm::vec4 clip;
    glm::vec2 local;     // 0..1 across the rectangle
    glm::vec2 size;      // the rectangle's size in its layer's units
    glm::vec4 color;
    glm::vec4 shape;     // corner radius, pixels per unit, fill (QuadFill), fill amount
    glm::vec3 glyph;     // atlas coordinates, and 1 for a glyph (0 for a plain rectangle)
};

class UiBatch {
public:
    // Texts larger than this many pixels are drawn at this size.
    static constexpr int kLargestText = 400;
    // A line wider than its rectangle shrinks to fit, but never below this share of its size.
    static constexpr float kSmallestFit = 0.4f;

    // Replaces `vertices` (four a quad: bottom left, bottom right, top right, top left). Quads
    // wholly off screen are left out. False when the atlas ran out of room half way: clear it
    // and build again. Given back the vertices of its last Build as it left them, a layer that
    // is the same as in that frame (the same transform, quads and texts, bit for bit, and an
    // atlas not cleared since) copies its vertices from there instead of being laid out again:
    // most of the interface stands still from frame to frame.
    bool Build(const UiLayers& layers, GlyphAtlas& atlas, std::vector<UiVertex>& vertices);
    // Makes and touches room for this many vertices in `vertices` and in its own second array,
    // so that the frame a panel opens in does not fault in fresh pages for them (each is ~4 us).
    void MakeRoom(size_t count, std::vector<UiVertex>& vertices);
    // Rasterizes the glyphs the layers' texts need, layer by layer, drawing nothing, and stops
    // once more than half of the atlas holds glyphs: the rest stays for what frames show (texts
    // that change, sizes a zoom passes through), so warming does not make the atlas start over.
    void Warm(const UiLayers& layers, GlyphAtlas& atlas);

private:
    struct Placed {
        glm::ivec2 at, size;  // atlas box
        glm::vec2 offset;     // from the text's bottom left, in pixels, y up
    };

    struct Extent {
        int minX = 0, maxX = 0, minY = 0, maxY = 0;  // pixels, y down from the line's top
    };

    // A layer as the last Build saw it, its texts copied, and where its vertices went.
    struct LayerMemo {
        glm::mat4 transform{1.0f};
        float pixelsPerUnit = 0.0f;
        std::vector<UiQuad> quads;  // texts not read: see texts
        std::string texts;          // every quad's text, one after the other
        size_t first = 0, count = 0;
        bool valid = false;

        bool Same(const UiLayer& layer) const;
        void Take(const UiLayer& layer);
    };

    bool AddLayer(const UiLayer& layer, GlyphAtlas& atlas, std::vector<UiVertex>& out);
    bool AddText(const UiLayer& layer, const UiQuad& quad, GlyphAtlas& atlas, std::vector<UiVertex>& out);
    // Lays the line out at `pixels` into placed_; false when the atlas ran out of room.
    bool LayOutLine(const UiQuad& quad, GlyphAtlas& atlas, int pixels, Extent& extent);
    void AddQuad(const UiLayer& layer, glm::vec2 min, glm::vec2 size, glm::vec4 color, glm::vec4 shape,
                 const Placed* glyph, float atlasSize, std::vector<UiVertex>& out) const;

    std::vector<Placed> placed_;  // the glyphs of the text being laid out
    std::vector<LayerMemo> memos_;        // by layer, of the last Build
    std::vector<UiVertex> previous_;      // the last Build's vertices while one is laid out
    const UiVertex* lastData_ = nullptr;  // what the last Build handed back, to know it again
    size_t lastSize_ = 0;
    const GlyphAtlas* lastAtlas_ = nullptr;
    uint64_t lastClears_ = 0;
    std::vector<UiVertex> warmed_;  // what Warm lays out, thrown away
};

// Code points of UTF-8 text, one at a time; a broken sequence reads as U+FFFD.
uint32_t NextCodepoint(const char*& at, const char* end);

}  // namespace fizz::client
