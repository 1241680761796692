// Writes a frame's pixels as a PNG file.
#include "apps/client/render/Screenshot.h"

#include <stb/stb_image_write.h>

namespace fizz::client {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace fizz::client
