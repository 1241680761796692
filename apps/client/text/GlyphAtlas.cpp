// Shelf packing of glyphs into the atlas image, with a padding of one empty texel round each so
// linear filtering never bleeds a neighbour in.
#include "apps/client/text/GlyphAtlas.h"

#include <algorithm>

namespace fizz::client {
namespace {

// Answers requests for a glyph, line height or kerning from hash maps, asking the rasterizer on a
// miss. Find copies a new glyph's coverage to the cursor held in shelfX_ and shelfY_ and widens
// the range of changed rows, which TakeChangedRows hands over and empties. After a null from Find
// the caller has to Clear and lay out again, and Clear invalidates the pointers Find gave out
// before.
constexpr int kPadding = 1;

uint64_t SizeKey(int pixelSize, bool bold) { return (static_cast<uint64_t>(pixelSize) << 1) | (bold ? 1u : 0u); }

// Code point from bit 16 up, then 15 bits of size, then the bold bit: code point 65 at size 20 in
// bold gives 65 * 65536 + 41. The mask keeps a size from running into the code point.
uint64_t GlyphKey(uint32_t codepoint, int pixelSize, bool bold) {
    return (static_cast<uint64_t>(codepoint) << 16) | SizeKey(pixelSize & 0x7FFF, bold);
}

}  // namespace

GlyphAtlas::GlyphAtlas(TextRasterizer& rasterizer, int size)
    : rasterizer_(rasterizer), size_(size), pixels_(static_cast<size_t>(size) * static_cast<size_t>(size), 0) {
    changedEnd_ = size_;
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(uint32_t codepoint, int pixelSize, bool bold) {
    const uint64_t key = GlyphKey(codepoint, pixelSize, bold);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    Glyph glyph;
    // A glyph the rasterizer refuses is still stored below, with zero size and advance, so it is
    // not asked for again until Clear.
    if (rasterizer_.Glyph(codepoint, pixelSize, bold, scratch_)) {
        glyph.left = scratch_.left;
        glyph.top = scratch_.top;
        glyph.advance = scratch_.advance;
        const int w = scratch_.width, h = scratch_.height;
        if (w > 0 && h > 0) {
            if (w + 2 * kPadding > size_ || h + 2 * kPadding > size_) return nullptr;
            // In an image 1024 wide, a glyph of width 10 takes 12 columns: it fits at shelfX_ 1012
            // and opens a new shelf at 1013.
            if (shelfX_ + w + 2 * kPadding > size_) {  // next shelf
                shelfY_ += shelfHeight_;
                shelfX_ = 0;
                shelfHeight_ = 0;
            }
            if (shelfY_ + h + 2 * kPadding > size_) return nullptr;
            glyph.at = {shelfX_ + kPadding, shelfY_ + kPadding};
            glyph.size = {w, h};
            for (int y = 0; y < h; ++y) {
                std::copy_n(scratch_.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w), w,
                            pixels_.data() + static_cast<size_t>(glyph.at.y + y) * static_cast<size_t>(size_) +
                                static_cast<size_t>(glyph.at.x));
            }
            shelfX_ += w + 2 * kPadding;
            shelfHeight_ = std::max(shelfHeight_, h + 2 * kPadding);
            // An emptied range is 0 to 0; unless it first moves to this glyph, the min below would
            // keep row 0 and the range would start at the top of the image.
            if (changedFirst_ >= changedEnd_) changedFirst_ = changedEnd_ = glyph.at.y;
            changedFirst_ = std::min(changedFirst_, glyph.at.y);
            changedEnd_ = std::max(changedEnd_, glyph.at.y + h);
        }
    }
    // Elements of an unordered_map stay in place when it grows, so pointers handed out earlier
    // survive this insertion.
    return &glyphs_.emplace(key, glyph).first->second;
}

int GlyphAtlas::LineHeight(int pixelSize, bool bold) {
    auto [it, fresh] = lineHeights_.try_emplace(SizeKey(pixelSize, bold), 0);
    if (fresh) it->second = rasterizer_.LineHeight(pixelSize, bold);
    return it->second;
}

float GlyphAtlas::Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) {
    const uint64_t key = (static_cast<uint64_t>(left & 0x1FFFFF) << 42) | (static_cast<uint64_t>(right & 0x1FFFFF) << 21) |
                         SizeKey(pixelSize & 0xFFFFF, bold);
    auto [it, fresh] = kerning_.try_emplace(key, 0.0f);
    if (fresh) it->second = rasterizer_.Kerning(left, right, pixelSize, bold);
    return it->second;
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    kerning_.clear();
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++clears_;
    changedFirst_ = 0;
    changedEnd_ = size_;
}

bool GlyphAtlas::TakeChangedRows(int& first, int& end) {
    if (changedFirst_ >= changedEnd_) return false;
    first = changedFirst_;
    end = changedEnd_;
    changedFirst_ = changedEnd_ = 0;
    return true;
}

}  // namespace fizz::client
