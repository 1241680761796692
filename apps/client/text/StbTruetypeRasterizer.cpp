// Glyphs through stb_truetype from font files read once into memory: the rasterizer of the web
// build, where SDL2_ttf does not exist. It sizes fonts as SDL2_ttf does (a pixel size is the
// font's em in pixels), so a label takes the same room in both clients.
#include "apps/client/text/StbTruetypeRasterizer.h"

// The implementation is compiled here, static, so no other copy of stb_truetype can clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Console.h"

namespace fizz::client {

struct StbTruetypeRasterizer::Face {
    std::vector<unsigned char> bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;

    // Null when the file cannot be read or is not a font stb_truetype understands.
    static std::unique_ptr<Face> Open(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        auto face = std::make_unique<Face>();
        face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (face->bytes.empty()) return nullptr;
        const int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) return nullptr;
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        return face;
    }

    float Scale(int pixelSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(std::min(pixelSize, kLargestSize)));
    }
};

StbTruetypeRasterizer::StbTruetypeRasterizer(Console& console, const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        regular_ = Face::Open(folder + "/DejaVuSans.ttf");
        if (!regular_) continue;
        bold_ = Face::Open(folder + "/DejaVuSans-Bold.ttf");
        return;
    }
    std::string where;
    for (const auto& folder : folders) where += (where.empty() ? "" : ", ") + folder;
    console.Log("No readable DejaVuSans.ttf in " + (where.empty() ? std::string("no folder") : where) +
                ": text is not drawn.");
}

StbTruetypeRasterizer::~StbTruetypeRasterizer() = default;

StbTruetypeRasterizer::Face* StbTruetypeRasterizer::FaceFor(bool bold) const {
    return bold && bold_ ? bold_.get() : regular_.get();
}

bool StbTruetypeRasterizer::Glyph(uint32_t codepoint, int pixelSize, bool bold, GlyphBitmap& out) {
    out = GlyphBitmap{};
    Face* face = FaceFor(bold);
    if (!face || pixelSize <= 0) return false;
    const int glyph = stbtt_FindGlyphIndex(&face->info, static_cast<int>(codepoint));
    if (glyph == 0) return false;  // the font has no such glyph
    const float scale = face->Scale(pixelSize);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &bearing);
    out.advance = std::round(static_cast<float>(advance) * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    // The box is relative to the baseline, y down; the line's top sits `ascent` above it.
    const int ascent = static_cast<int>(std::ceil(static_cast<float>(face->ascent) * scale));
    out.left = x0;
    out.top = ascent + y0;
    if (x1 <= x0 || y1 <= y0) return true;  // no ink: a space
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    stbtt_MakeGlyphBitmap(&face->info, out.alpha.data(), out.width, out.height, out.width, scale, scale, glyph);
    return true;
}

int StbTruetypeRasterizer::LineHeight(int pixelSize, bool bold) {
    Face* face = FaceFor(bold);
    if (!face || pixelSize <= 0) return 0;
    const float scale = face->Scale(pixelSize);
    return static_cast<int>(std::ceil(static_cast<float>(face->ascent) * scale) +
                            std::ceil(static_cast<float>(-face->descent) * scale));
}

float StbTruetypeRasterizer::Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) {
    Face* face = FaceFor(bold);
    if (!face || pixelSize <= 0) return 0.0f;
    const int kern = stbtt_GetCodepointKernAdvance(&face->info, static_cast<int>(left), static_cast<int>(right));
    return std::round(static_cast<float>(kern) * face->Scale(pixelSize));
}

}  // namespace fizz::client
