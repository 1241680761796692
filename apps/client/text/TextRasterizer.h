// Turns glyphs into pixels. The renderer keeps the glyphs it gets in an atlas and lays lines out
// itself, so the desktop (SDL2_ttf) and a web build (stb_truetype, say) can each bring their own.
#pragma once

#include <cstdint>
#include <vector>

namespace fizz::client {

// One glyph's coverage, rows top to bottom, one byte a pixel, and where it sits: `left` pixels
// right of the pen and `top` pixels below the top of the line. The pen then moves on by `advance`.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    int left = 0;
    int top = 0;
    float advance = 0.0f;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // False when no font is available or the font has no such glyph (nothing is drawn for it).
    // A glyph without ink (a space) is true with an empty bitmap and its advance.
    virtual bool Glyph(uint32_t codepoint, int pixelSize, bool bold, GlyphBitmap& out) = 0;
    // The height of a line: the distance from its top to its bottom, in pixels.
    virtual int LineHeight(int pixelSize, bool bold) = 0;
    // How much closer (negative) or farther the pen moves between two glyphs, in pixels.
    virtual float Kerning(uint32_t /*left*/, uint32_t /*right*/, int /*pixelSize*/, bool /*bold*/) { return 0.0f; }
};

}  // namespace fizz::client
