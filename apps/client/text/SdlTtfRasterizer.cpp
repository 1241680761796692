// Glyphs, line heights and kerning from SDL2_ttf, opening each font size once from the font
// file read into memory.
#include "apps/client/text/SdlTtfRasterizer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Console.h"

namespace fizz::client {

// Supplies glyph bitmaps and font measures, opening a TTF_Font for a size and weight on first
// request and keeping it in fonts_. The constructor settles the paths, starts SDL_ttf and loads
// the files into memory. If no font is found or the start fails, regularPath_ ends up empty, and
// from then on glyph requests return false and measures are 0. Glyph, LineHeight and Kerning all
// get their font through Font, with the size capped first.
struct SdlTtfRasterizer::FontHandle {
    TTF_Font* font = nullptr;
    ~FontHandle() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {

// A file that cannot be opened gives an empty vector, not an error; Font checks for that.
std::vector<char> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

SdlTtfRasterizer::SdlTtfRasterizer(Console& console) {
    const char* folders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu"};
    for (const char* folder : folders) {
        const std::string regular = std::string(folder) + "/DejaVuSans.ttf";
        if (std::filesystem::exists(regular)) {
            regularPath_ = regular;
            const std::string bold = std::string(folder) + "/DejaVuSans-Bold.ttf";
            boldPath_ = std::filesystem::exists(bold) ? bold : regular;
            break;
        }
    }
    if (regularPath_.empty()) {
        console.Log("No DejaVu font found (install fonts-dejavu-core): text is not drawn.");
        return;
    }
    if (TTF_Init() != 0) {
        console.Log(std::string("SDL_ttf did not start: ") + TTF_GetError() + "; text is not drawn.");
        // available() tests this path, so emptying it keeps later calls from reaching SDL_ttf.
        regularPath_.clear();
        return;
    }
    initialised_ = true;
    regularFile_ = ReadWholeFile(regularPath_);
    boldFile_ = boldPath_ == regularPath_ ? regularFile_ : ReadWholeFile(boldPath_);
}

SdlTtfRasterizer::~SdlTtfRasterizer() {
    // Closing a font needs SDL_ttf still running; left to the member's own destruction, it would
    // happen after TTF_Quit.
    fonts_.clear();
    if (initialised_) TTF_Quit();
}

// A failed open leaves its slot in the map with a null font, so the same size and weight is not
// tried again and callers get null.
SdlTtfRasterizer::FontHandle* SdlTtfRasterizer::Font(int pixelSize, bool bold) {
    auto& slot = fonts_[{pixelSize, bold}];
    if (!slot) {
        slot = std::make_unique<FontHandle>();
        const std::vector<char>& file = bold ? boldFile_ : regularFile_;
        // An unreadable file leaves the memory empty: then the font opens from its path, as before.
        if (file.empty()) {
            slot->font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
        } else if (SDL_RWops* source = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()))) {
            // SDL_RWFromConstMem does not copy, so the font goes on reading regularFile_ or
            // boldFile_; neither may change while fonts_ holds open fonts.
            slot->font = TTF_OpenFontRW(source, 1, pixelSize);  // closes the source with the font
        }
    }
    return slot->font ? slot.get() : nullptr;
}

bool SdlTtfRasterizer::Glyph(uint32_t codepoint, int pixelSize, bool bold, GlyphBitmap& out) {
    out.width = out.height = out.left = out.top = 0;
    out.advance = 0.0f;
    out.alpha.clear();
    if (!available() || pixelSize <= 0) return false;
    FontHandle* font = Font(std::min(pixelSize, kLargestSize), bold);
    if (!font || !TTF_GlyphIsProvided32(font->font, codepoint)) return false;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font->font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    const int ascent = TTF_FontAscent(font->font);
    out.advance = static_cast<float>(advance);
    out.left = minx;
    // maxy counts up from the baseline, top counts down from the line's top: ascent 19 and maxy 15
    // give 4, while maxy 21 gives -2.
    out.top = ascent - maxy;
    if (maxx <= minx || maxy <= miny) return true;  // no ink: a space

    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font->font, codepoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, which puts the coverage at
    // byte 3 of a pixel for the copy below.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    // SDL_ttf lays a one-glyph line out with the pen at the left edge and the line's top at the
    // top edge, each moved in when the glyph reaches past them; the glyph's own box lies there.
    const int x0 = std::max(minx, 0), y0 = std::max(out.top, 0);
    // Clipped so the copy stays inside the surface: minx 2 and maxx 12 on a surface 11 wide give a
    // width of 9, not 10.
    out.width = std::min(maxx - minx, surface->w - x0);
    out.height = std::min(maxy - miny, surface->h - y0);
    // The advance set above stays, so the pen still moves past a glyph with nothing to draw.
    if (out.width <= 0 || out.height <= 0) {
        out.width = out.height = 0;
        SDL_FreeSurface(surface);
        return true;
    }
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows are stepped by pitch because SDL may pad them beyond four bytes a pixel.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y0 + y) * static_cast<size_t>(surface->pitch);
        for (int x = 0; x < out.width; ++x) {
            out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                row[static_cast<size_t>(x0 + x) * 4 + 3];
        }
    }
    SDL_FreeSurface(surface);
    return true;
}

int SdlTtfRasterizer::LineHeight(int pixelSize, bool bold) {
    // The same cap as in Glyph, so a size of 900 is measured with the font of size 400 that its
    // bitmaps come from.
    FontHandle* font = available() && pixelSize > 0 ? Font(std::min(pixelSize, kLargestSize), bold) : nullptr;
    return font ? TTF_FontHeight(font->font) : 0;
}

float SdlTtfRasterizer::Kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) {
    FontHandle* font = available() && pixelSize > 0 ? Font(std::min(pixelSize, kLargestSize), bold) : nullptr;
    return font ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font->font, left, right)) : 0.0f;
}

}  // namespace fizz::client
