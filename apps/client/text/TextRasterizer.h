// Turns a line of text into pixels. The renderer draws whatever bitmap it gets, so the desktop
// (SDL2_ttf) and a web build can each bring their own rasterizer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fizz::client {

// White glyphs in the alpha channel, rows top to bottom, 4 bytes per pixel.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // An empty bitmap when the text is empty or no font is available.
    virtual TextBitmap Render(const std::string& utf8, int pixelSize, bool bold) = 0;
};

}  // namespace fizz::client
