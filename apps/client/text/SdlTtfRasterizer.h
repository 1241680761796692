// Glyphs through SDL2_ttf with the DejaVu fonts of the system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

    // Sizes above this are drawn at this size (fonts open once per size).
    static constexpr int kLargestSize = 400;

private:
    struct FontHandle;
    FontHandle* Font(int pixelSize, bool bold);

    std::string regularPath_, boldPath_;
    // Each font file read once: a size opened from the file read and parsed it all again, 0.25 to
    // 1.8 ms in the frame that first showed a text at that size; from memory it is a tenth of that.
    // Every size keeps its own open font, as sizing one font up and down would run the font's
    // hinting set-up again at every switch.
    std::vector<char> regularFile_, boldFile_;
    std::map<std::pair<int, bool>, std::unique_ptr<FontHandle>> fonts_;
    bool initialised_ = false;
};

}  // namespace fizz::client
