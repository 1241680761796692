// Text through SDL2_ttf with the DejaVu fonts of the system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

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

    TextBitmap Render(const std::string& utf8, int pixelSize, bool bold) override;
    bool available() const { return !regularPath_.empty(); }

private:
    struct FontHandle;
    FontHandle* Font(int pixelSize, bool bold);

    std::string regularPath_, boldPath_;
    std::map<std::pair<int, bool>, std::unique_ptr<FontHandle>> fonts_;
    bool initialised_ = false;
};

}  // namespace fizz::client
