// Reading a content file: only a regular file, within a size limit, parsed as JSON with a number
// out of range reported at its own pointer. Every loader of content and scripts goes through here.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace fizz {

// The largest content file read (the biggest scene is about 120 KB): a wrong path such as a disk
// image or /dev/zero fails at once instead of filling memory.
inline constexpr std::size_t kContentFileLimit = std::size_t{16} << 20;
// Deeper nesting than any content needs; copying or comparing a deeper document would recurse
// once per level and could run out of stack.
inline constexpr std::size_t kJsonDepthLimit = 200;

struct JsonProblem {
    std::string pointer;  // empty for the whole file (a read error, or a syntax error with its place in `reason`)
    std::string reason;
};

// Reads the whole file into `text`. Refuses anything but a regular file (a device never ends, a FIFO
// blocks until a writer comes) and files above `limit` bytes.
bool ReadContentText(const std::string& path, std::string& text, JsonProblem& problem,
                     std::size_t limit = kContentFileLimit);

// Parses `text`. A syntax error, a number beyond the double range (the pointer of that number) or
// nesting deeper than kJsonDepthLimit fails with one problem; `out` is then left null.
bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonProblem& problem);

// ReadContentText, then ParseJsonText.
bool ReadJsonContent(const std::string& path, nlohmann::json& out, JsonProblem& problem,
                     std::size_t limit = kContentFileLimit);

// One key as a JSON pointer reference token ("~" as "~0", "/" as "~1").
std::string EscapeToken(const std::string& key);

}  // namespace fizz
