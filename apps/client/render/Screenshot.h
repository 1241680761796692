// Writes a frame's pixels as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fizz::client {

// Rows top to bottom, RGBA. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace fizz::client
