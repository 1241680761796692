// Glyphs through SDL2_ttf with the DejaVu fonts of the system.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "apps/client/text/TextRasterizer.h"

namespace fizz {
class Console;
}

namespace fizz::client {

class SdlTtfRasterizer : public TextRasterizer {
public:
    // Looks for the fonts in the usual Debian places; without them text is not drawn and one
    // console line says so.
    explicit SdlTtfRasterizer(Console& console);
    ~SdlTtfRasterizer() override;

    bool Glyph(uint32_t codepoint, int pixelSize, bool bold, GlyphBitmap& out) override;
    int LineHeight(int pixelSize, bool bold) override;
    float Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) override;
    bool available() const { return !regularPath_.empty(); }

    // Sizes above this are drawn at this size.
    static constexpr int kLargestSize = 400;

private:
    struct FontHandle;
    FontHandle* Font(int pixelSize, bool bold);

    std::string regularPath_, boldPath_;
    // One open font per style, set to the size asked for. Opening the file again for every new
    // size read and parsed the whole font each time, 0.25-1.8 ms in the frame that first showed
    // a text at that size; setting the size is a few microseconds and gives the same metrics and
    // glyphs (SDL_ttf sizes an opened font the same way).
    std::array<std::unique_ptr<FontHandle>, 2> fonts_;  // regular, bold
    bool initialised_ = false;
};

}  // namespace fizz::client
