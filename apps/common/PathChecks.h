// What the programs' path options may name, checked before anything opens them: a pipe, a
// device, a folder or a loop of links becomes one clear line (exit code 2), never a hang or an
// abort.
#pragma once

#include <string>

namespace fizz::app {

// The content folder and game file --game PATH names: a game.json, or a folder holding one.
// Empty PATH: content/game.json of the working folder, else this checkout's.
bool ResolveGame(const std::string& game, std::string& contentRoot, std::string& gameFile,
                 std::string& error);
// --save FILE: a prefs file, or the name of a new one (the only choice when `mustBeNew`).
bool CheckSaveFile(const std::string& path, bool mustBeNew, std::string& error);
// A file the program reads (--script): it must be a regular file.
bool CheckInputFile(const std::string& option, const std::string& path, std::string& error);
// A file the program writes (--screenshot): a regular file or the name of a new one.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error);

}  // namespace fizz::app
