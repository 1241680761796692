// One problem found while loading a scene file: the file, the JSON pointer and the reason.
#pragma once

#include <string>

namespace fizz {

struct LoadError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string ToString() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason; }
};

}  // namespace fizz
