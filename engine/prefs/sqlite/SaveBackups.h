// The save's rotating backups beside it ("<save>.backup-1" the newest, up to three): made from a
// live connection with SQLite's backup API, checked before they count, restored when the save
// itself is damaged.
#pragma once

#include <sqlite3.h>

#include <ctime>
#include <string>
#include <vector>

namespace fizz::backups {

constexpr int kKept = 3;

std::string PathOf(const std::string& savePath, int number);

struct Info {
    int number = 0;
    std::string path;
    bool good = false;
    std::string reason;  // why it is not good
    size_t values = 0;
    std::time_t madeAt = 0;  // the file's modification time
};

// Every backup that exists, newest first, each checked (read only).
std::vector<Info> List(const std::string& savePath, const char* vfs = nullptr);

enum class Made { Rotated, Unchanged, Failed };
// Copies the state `source` reads into a new backup and rotates it in. A copy that does not
// read back whole is thrown away and the older backups stay; so does one equal to the newest.
Made Make(sqlite3* source, const std::string& savePath, std::string& reason, const char* vfs = nullptr);

// Copies backup `from` to `savePath`, which must not exist (it appears whole or not at all).
bool CopyInto(const std::string& from, const std::string& savePath, std::string& reason,
              const char* vfs = nullptr);

// "2026-12-24 18:00 UTC"
std::string ShowTime(std::time_t t);

}  // namespace fizz::backups
