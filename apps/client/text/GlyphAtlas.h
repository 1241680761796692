// The glyphs the interface shows, rasterized once each and packed into one coverage image, so
// every text of a frame is drawn from one texture. Glyphs go in rows (shelves); when the image is
// full it is cleared and refilled with what the next frame needs.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "apps/client/text/TextRasterizer.h"

namespace fizz::client {

class GlyphAtlas {
public:
    static constexpr int kDefaultSize = 1024;

    struct Glyph {
        glm::ivec2 at{0};    // top-left texel of its box in the image
        glm::ivec2 size{0};  // 0 x 0: nothing to draw (a space, or a glyph the font lacks)
        int left = 0, top = 0;
        float advance = 0.0f;
    };

    explicit GlyphAtlas(TextRasterizer& rasterizer, int size = kDefaultSize);

    // The glyph, rasterized and packed on first use; null when the image has no room for it
    // (Clear, then lay the frame out again).
    const Glyph* Find(uint32_t codepoint, int pixelSize, bool bold);
    int LineHeight(int pixelSize, bool bold);
    float Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold);
    // Forgets every glyph; the whole image counts as changed.
    void Clear();
    // How many times it was cleared: while it stays, every glyph found stays where it was.
    uint64_t clears() const { return clears_; }

    int size() const { return size_; }
    // Rows down to the bottom of the lowest shelf so far: how much of the image holds glyphs.
    int usedRows() const { return shelfY_ + shelfHeight_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }  // size x size, rows top to bottom
    // The rows [first, end) changed since the last call; false when none did.
    bool TakeChangedRows(int& first, int& end);

private:
    TextRasterizer& rasterizer_;
    int size_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, int> lineHeights_;
    std::unordered_map<uint64_t, float> kerning_;
    GlyphBitmap scratch_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int changedFirst_ = 0, changedEnd_ = 0;
    uint64_t clears_ = 0;
};

}  // namespace fizz::client
