// Glyphs through stb_truetype from font files read once into memory: the rasterizer of the web
// build, where SDL2_ttf does not exist. It sizes fonts as SDL2_ttf does (a pixel size is the
// font's em in pixels), so a label takes the same room in both clients.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "apps/client/text/TextRasterizer.h"

namespace fizz {
class Console;
}

namespace fizz::client {

class StbTruetypeRasterizer : public TextRasterizer {
public:
    // Looks in each folder in turn for DejaVuSans.ttf (and DejaVuSans-Bold.ttf beside it; the
    // regular face serves for bold when it is missing). Without a readable font text is not drawn
    // and one console line says so.
    StbTruetypeRasterizer(Console& console, const std::vector<std::string>& folders);
    ~StbTruetypeRasterizer() override;

    bool Glyph(uint32_t codepoint, int pixelSize, bool bold, GlyphBitmap& out) override;
    int LineHeight(int pixelSize, bool bold) override;
    float Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) override;
    bool available() const { return regular_ != nullptr; }

    static constexpr int kLargestSize = 400;

private:
    struct Face;
    Face* FaceFor(bool bold) const;

    std::unique_ptr<Face> regular_, bold_;
};

}  // namespace fizz::client
