// Moving a save out of the way with its log files, under a name that never replaces another.
#pragma once

#include <string>

namespace fizz::savefiles {

// Renames `path` (and its -wal and -shm files, which must follow it) to
// `path` + "." + `label` + "-YYYYmmdd-HHMMSS" (with a counter when taken). False with the
// reason when it could not; `target` is then set only if the main file already moved.
bool MoveAside(const std::string& path, const std::string& label, std::string& target, std::string& reason);

bool Exists(const std::string& path);

}  // namespace fizz::savefiles
