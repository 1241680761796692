// Moving a save aside whole: the file first, then the log files that belong to it.
#include "engine/prefs/sqlite/SaveFiles.h"

#include <fmt/format.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace fizz::savefiles {

namespace fs = std::filesystem;

namespace {

const char* const kSidecars[] = {"-wal", "-shm"};

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool MoveAside(const std::string& path, const std::string& label, std::string& target, std::string& reason) {
    const std::string stem = fmt::format("{}.{}-{}", path, label, UtcStamp());
    std::string name = stem;
    const auto taken = [](const std::string& candidate) {
        if (Exists(candidate)) return true;
        for (const char* s : kSidecars) {
            if (Exists(candidate + s)) return true;
        }
        return false;
    };
    for (int counter = 1; taken(name); ++counter) name = fmt::format("{}-{}", stem, counter);

    std::error_code ec;
    fs::rename(path, name, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    target = name;
    // A log left behind would be replayed into the next file of that name, so it must go with
    // its file.
    for (const char* s : kSidecars) {
        if (!Exists(path + s)) continue;
        fs::rename(path + s, name + s, ec);
        if (ec) {
            reason = fmt::format("the file went to {} but its {} file could not follow: {}", name, s + 1, ec.message());
            return false;
        }
    }
    return true;
}

}  // namespace fizz::savefiles
