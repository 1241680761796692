#include "apps/client/text/SdlTtfRasterizer.h"

#include <SDL2/SDL_ttf.h>

#include <cstring>
#include <filesystem>

#include "engine/core/Console.h"

namespace fizz::client {

struct SdlTtfRasterizer::FontHandle {
    TTF_Font* font = nullptr;
    ~FontHandle() {
        if (font) TTF_CloseFont(font);
    }
};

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
        regularPath_.clear();
        return;
    }
    initialised_ = true;
}

SdlTtfRasterizer::~SdlTtfRasterizer() {
    fonts_.clear();
    if (initialised_) TTF_Quit();
}

SdlTtfRasterizer::FontHandle* SdlTtfRasterizer::Font(int pixelSize, bool bold) {
    auto& slot = fonts_[{pixelSize, bold}];
    if (!slot) {
        slot = std::make_unique<FontHandle>();
        slot->font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    }
    return slot->font ? slot.get() : nullptr;
}

TextBitmap SdlTtfRasterizer::Render(const std::string& utf8, int pixelSize, bool bold) {
    TextBitmap out;
    if (!available() || utf8.empty() || pixelSize <= 0) return out;
    FontHandle* font = Font(pixelSize > 400 ? 400 : pixelSize, bold);
    if (!font) return out;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return out;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return out;
    out.width = surface->w;
    out.height = surface->h;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4,
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                    static_cast<size_t>(out.width) * 4);
    }
    SDL_FreeSurface(surface);
    return out;
}

}  // namespace fizz::client
