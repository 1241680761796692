// The path options' checks: what each path names, looked at without following it into a read.
#include "apps/common/PathChecks.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace fizz::app {

namespace fs = std::filesystem;

namespace {

// What a path names, without throwing: a loop of links or a folder that cannot be searched is
// a reason, not an abort.
struct PathKind {
    fs::file_type type = fs::file_type::none;
    std::string problem;  // set when the path cannot be looked at
};

PathKind Examine(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return {fs::file_type::not_found, {}};
    if (ec) return {fs::file_type::unknown, ec.message()};
    return {status.type(), {}};
}

// The reason `path` (given to `option`) is not a regular file, or empty when it is one.
// `missingIsFine`: a path to be created.
std::string NotAFile(const std::string& option, const std::string& path, bool missingIsFine) {
    const PathKind kind = Examine(path);
    if (!kind.problem.empty()) return fmt::format("{} {}: cannot be used ({})", option, path, kind.problem);
    switch (kind.type) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::not_found:
            return missingIsFine ? std::string() : fmt::format("{} {}: no such file", option, path);
        case fs::file_type::directory:
            return fmt::format("{} {}: is a folder, not a file", option, path);
        default:
            return fmt::format("{} {}: is not a regular file", option, path);
    }
}

}  // namespace

bool ResolveGame(const std::string& game, std::string& contentRoot, std::string& gameFile,
                 std::string& error) {
    gameFile = "game.json";
    if (game.empty()) {
        std::error_code ec;
        contentRoot = fs::exists("content/game.json", ec) ? "content" : FIZZ_DEFAULT_CONTENT;
        return true;
    }
    const fs::path path(game);
    const PathKind kind = Examine(path);
    if (kind.type == fs::file_type::directory) {
        // Its game.json must be a file too: a pipe there would hang the loader, a device flood it.
        const PathKind inside = Examine(path / "game.json");
        if (inside.type == fs::file_type::regular) {
            contentRoot = path.string();
            return true;
        }
        if (inside.type == fs::file_type::not_found)
            error = fmt::format("--game {}: the folder holds no game.json", game);
        else
            error = NotAFile("--game", (path / "game.json").string(), false);
        return false;
    }
    if (kind.type == fs::file_type::regular) {
        gameFile = path.filename().string();
        contentRoot = path.has_parent_path() ? path.parent_path().string() : ".";
        return true;
    }
    if (!kind.problem.empty())
        error = fmt::format("--game {}: cannot be used ({})", game, kind.problem);
    else if (kind.type == fs::file_type::not_found)
        error = fmt::format("--game {}: no such file or folder", game);
    else
        error = fmt::format("--game {}: is neither a game.json file nor a folder holding one", game);
    return false;
}

bool CheckSaveFile(const std::string& path, bool mustBeNew, std::string& error) {
    error = NotAFile("--save", path, true);
    if (error.empty() && mustBeNew && Examine(path).type == fs::file_type::regular)
        error = "--fresh with --save needs a FILE that does not exist yet (it would be overwritten)";
    return error.empty();
}

bool CheckInputFile(const std::string& option, const std::string& path, std::string& error) {
    error = NotAFile(option, path, false);
    return error.empty();
}

bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
    error = NotAFile(option, path, true);
    return error.empty();
}

}  // namespace fizz::app
