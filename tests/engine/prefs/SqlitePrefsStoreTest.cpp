// Tests of the durable prefs store: a killed process keeps every committed frame, damaged
// files are moved aside whole, values round-trip exactly, and the default location.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/core/Console.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#include "tests/engine/prefs/PrefsTestFiles.h"

namespace fizz {
namespace {

namespace fs = std::filesystem;
using namespace prefstest;

// Formats a time as UTC year, month, day, a dash, then hour, minute and second: 15 characters,
// well within the buffer. The decoy names below are built from it, so the format has to equal the
// one the store appends after ".corrupt-".
std::string UtcStamp(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Exposes a float's bit pattern, because == cannot check an exact round trip: NaN differs from
// itself, and -0.0f equals 0.0f, which would hide a lost sign. The memcpy avoids reading a float
// through an integer pointer.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A forked child commits frame after frame and reports each one through a pipe. The parent kills
// it without warning, reopens the file and checks that the frames form an unbroken run from 1 to
// "lastFrame".
TEST_F(SqlitePrefsStoreTest, EveryFrameCommittedBeforeSigkillSurvivesWhole) {
    // Enough keys per frame that a kill often lands inside a commit.
    constexpr int kKeysPerFrame = 20;
    // ack[0] is the read end and ack[1] the write end. The pipe has to exist before the fork so
    // that both processes share it.
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child's loop has no way out but _exit or the kill, so the child never reaches the
    // parent's checks. It opens its store after the fork because a SQLite connection must not be
    // carried across one.
    if (child == 0) {
        close(ack[0]);
        Console quiet;
        SqlitePrefsStore store(path_.string(), quiet);
        for (int32_t frame = 1;; ++frame) {
            for (int j = 0; j < kKeysPerFrame; ++j)
                store.SetInt(fmt::format("frame{}_{}", frame, j), frame * 10 + j);
            store.SetFloat("progress", static_cast<float>(frame) * 0.1f);
            store.SetInt("lastFrame", frame);
            store.SetString(fmt::format("scratch{}", frame), "x");
            // Each frame adds its own scratch key and deletes the previous one in the same commit.
            // A whole frame therefore leaves exactly one scratch key, while a torn one could leave
            // two or none.
            if (frame > 1) store.DeleteKey(fmt::format("scratch{}", frame - 1));
            store.Commit();
            // The number is sent after Commit returns, so whatever the parent reads was already
            // committed. _exit skips the store's destructor and the test framework's shutdown,
            // which belong to the parent.
            if (write(ack[1], &frame, sizeof frame) != sizeof frame) _exit(1);
        }
    }
    // With the parent's copy of the write end closed, a child that dies early makes read return 0
    // and the assertion fail. Left open, it would block the read forever.
    close(ack[1]);
    int32_t acked = 0;
    for (int i = 0; i < 30; ++i) {
        // One number arrives per frame, in order, so acked is 30 when the loop ends.
        ASSERT_EQ(read(ack[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked));
    }
    // The child keeps writing frames; a varying pause makes the kill land anywhere in one.
    const auto jitter = std::chrono::steady_clock::now().time_since_epoch().count() % 2000;
    // The pause is 200 to 2199 microseconds.
    usleep(static_cast<useconds_t>(200 + jitter));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so its file locks are released before the store is
    // opened here.
    waitpid(child, &status, 0);
    close(ack[0]);
    // Rules out a child that left through _exit(1), in which case nothing would have been
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = Open();
    // Opening after a kill must count as normal recovery, not as damage worth a console line.
    EXPECT_TRUE(capture_->lines.empty());
    // Frames after the last acknowledged one may have landed too, but only whole.
    const int32_t last = store->GetInt("lastFrame", -1);
    // For example, with 30 frames acknowledged, 33 is fine if the child got further before the
    // signal, but 29 means a committed frame was lost.
    ASSERT_GE(last, acked);
    for (int32_t frame = 1; frame <= last; ++frame) {
        for (int j = 0; j < kKeysPerFrame; ++j) {
            ASSERT_EQ(store->GetInt(fmt::format("frame{}_{}", frame, j), -1), frame * 10 + j)
                << "frame " << frame;
        }
    }
    // Key 0 is the first one a frame sets, so its absence shows that no part of a later frame
    // leaked in.
    EXPECT_FALSE(store->HasKey(fmt::format("frame{}_0", last + 1)));
    // Repeats the child's exact float expression, so the rounding is the same and the bits can be
    // compared.
    EXPECT_EQ(Bits(store->GetFloat("progress")), Bits(static_cast<float>(last) * 0.1f));
    EXPECT_TRUE(store->HasKey(fmt::format("scratch{}", last)));
    EXPECT_FALSE(store->HasKey(fmt::format("scratch{}", last - 1)));
}

TEST_F(SqlitePrefsStoreTest, EveryTypeRoundTripsExactly) {
    // Covers the edges of each type: integer limits, floats that lose something when passed
    // through text or compared loosely, and strings with quotes, SQL or non-ASCII text. The
    // embedded NUL needs the explicit length 3, or the string would end after "a". Keys get the
    // same treatment as values.
    const std::vector<std::pair<std::string, PrefsValue>> cases = {
        {"intMin", std::numeric_limits<int32_t>::min()},
        {"intMax", std::numeric_limits<int32_t>::max()},
        {"intZero", 0},
        {"tenth", 0.1f},
        {"nearFloatMax", 3.4e38f},
        {"negativeZero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty", std::string()},
        {"quotes", std::string("it's \"quoted\" `twice`")},
        {"unicode", std::string("Caf\u00e9 \u2615 \u65e5\u672c \U0001F354")},
        {"embeddedNul", std::string("a\0b", 3)},
        {"'; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
        {"", 7},
        {"\u043a\u043b\u044e\u0447", 1.5f},
    };
    {
        auto store = Open();
        for (const auto& [key, value] : cases) {
            // A PrefsValue holds one alternative at a time, so just one of these three tests
            // succeeds and picks the matching setter.
            if (const auto* i = std::get_if<int32_t>(&value)) store->SetInt(key, *i);
            if (const auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) store->SetString(key, *s);
        }
        store->Commit();
    }
    EXPECT_EQ(PragmaText(path_, "PRAGMA user_version"), "1");
    EXPECT_EQ(PragmaText(path_, "PRAGMA journal_mode"), "wal");

    auto store = Open();
    EXPECT_TRUE(capture_->lines.empty());
    // Equal sizes show that no two keys were merged and nothing extra was stored.
    ASSERT_EQ(store->Values().size(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(store->HasKey(key));
        const PrefsValue& back = store->Values().at(key);
        // The type is checked before the value: an integer 0 coming back as 0.0f must fail, and
        // std::get below would throw on the wrong alternative.
        ASSERT_EQ(back.index(), value.index());
        if (const auto* f = std::get_if<float>(&value)) {
            EXPECT_EQ(Bits(std::get<float>(back)), Bits(*f));
        } else {
            EXPECT_EQ(back, value);
        }
    }
}

// The second commit replaces, deletes and recreates keys within one frame, so the saved result
// depends on the order of the calls being respected.
TEST_F(SqlitePrefsStoreTest, LastChangeOfAFrameWinsAndDeletesPersist) {
    {
        auto store = Open();
        store->SetInt("gold", 1);
        store->SetString("name", "Fizz");
        store->SetFloat("speed", 2.5f);
        store->Commit();
        // Changes the type of a stored key from integer to text, which has to replace the old
        // value rather than sit beside it.
        store->SetString("gold", "now text");
        store->DeleteKey("name");
        store->SetFloat("speed", 3.0f);
        store->DeleteKey("speed");
        store->SetInt("level", 4);
        store->DeleteKey("level");
        // Set to 4, deleted, then set to 5 in a single frame: the reopened store must hold 5.
        store->SetInt("level", 5);
        store->DeleteKey("neverWritten");
        store->Commit();
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("gold"), "now text");
    EXPECT_EQ(store->GetInt("gold", 7), 7);  // stored as another type: the default
    EXPECT_FALSE(store->HasKey("name"));
    EXPECT_FALSE(store->HasKey("speed"));
    EXPECT_EQ(store->GetInt("level"), 5);
    // An integer is not converted when asked for as a float; the caller's default comes back.
    EXPECT_EQ(store->GetFloat("level", 0.5f), 0.5f);
    EXPECT_EQ(store->Values().size(), 2u);
}

TEST_F(SqlitePrefsStoreTest, DestructorCommitsWhatIsStillQueued) {
    // The temporary store is destroyed at the end of this statement, so its destructor has written
    // the value before the next line opens the file again.
    Open()->SetInt("coins", 42);
    EXPECT_EQ(Open()->GetInt("coins"), 42);
}

TEST_F(SqlitePrefsStoreTest, FailedCommitKeepsChangesQueuedAndEmptyCommitTouchesNothing) {
    auto store = Open();
    store->SetInt("a", 1);
    store->Commit();

    // Another connection holds the write lock, so any transaction of the store fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write of its own.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->Commit();
    EXPECT_TRUE(capture_->lines.empty()) << "a commit with nothing queued began a transaction";

    store->SetInt("b", 2);
    store->Commit();
    store->SetInt("c", 3);
    store->Commit();
    // Two commits failed but one line was printed, so a lasting failure does not flood the console
    // every frame.
    ASSERT_EQ(capture_->lines.size(), 1u);
    EXPECT_TRUE(capture_->Contains("could not be saved"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone, this commit has to carry both "b" and "c", left over from the two failed
    // ones.
    store->Commit();
    store.reset();

    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("a"), 1);
    EXPECT_EQ(reopened->GetInt("b"), 2);
    EXPECT_EQ(reopened->GetInt("c"), 3);
    EXPECT_EQ(capture_->lines.size(), 1u);
}

// One kind of unusable file: make writes it at the given path, and reasonFragment is text the
// console line must contain.
struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reasonFragment;
};

TEST_F(SqlitePrefsStoreTest, DamagedFileIsMovedAsideWholeAndPlayStartsEmpty) {
    const std::vector<UnreadableCase> cases = {
        {"garbage bytes", [](const fs::path& p) { WriteBytes(p, Garbage()); }, "not a database"},
        {"another program's database", [](const fs::path& p) { RunSql(p, "CREATE TABLE scores (x);"); },
         "without a prefs schema"},
        {"prefs table missing",
         [](const fs::path& p) { RunSql(p, "CREATE TABLE other (x); PRAGMA user_version = 1;"); },
         "prefs table is missing"},
        {"negative schema version",
         [](const fs::path& p) { RunSql(p, fmt::format("{} PRAGMA user_version = -3;", kPrefsTable).c_str()); },
         "unknown schema version -3"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case in an empty folder, so files moved aside by the previous case cannot be
        // mistaken for this one's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        capture_->lines.clear();
        c.make(path_);
        // Taken before the store opens the file, to prove later that the moved copy is byte for
        // byte the same.
        const std::string original = ReadBytes(path_);
        ASSERT_FALSE(original.empty());

        std::string moved;
        {
            auto store = Open();
            moved = store->MovedAsidePath();
            EXPECT_TRUE(store->IsDurable());
            EXPECT_TRUE(store->Values().empty());
            // rfind with position 0 matches at the start alone, so this is a "starts with" test.
            ASSERT_EQ(moved.rfind(path_.string() + ".corrupt-", 0), 0u) << moved;
            ASSERT_EQ(capture_->lines.size(), 1u);
            const std::string& line = capture_->lines[0];
            EXPECT_NE(line.find("could not be read"), std::string::npos) << line;
            EXPECT_NE(line.find(c.reasonFragment), std::string::npos) << line;
            EXPECT_NE(line.find(moved), std::string::npos) << line;
            // Not committed here; the destructor at the end of the scope writes it to the new file
            // that took the damaged one's place.
            store->SetInt("fresh", 1);
        }
        EXPECT_EQ(ReadBytes(moved), original);
        auto store = Open();
        EXPECT_EQ(store->GetInt("fresh"), 1);
        // Still the one line from the first opening: the replacement file is healthy and opens
        // quietly.
        EXPECT_EQ(capture_->lines.size(), 1u);
    }
}

TEST_F(SqlitePrefsStoreTest, UnreadableFileTakesItsWriteAheadLogAlong) {
    {
        // A file whose damage (its table gone) sits only in its log, as a crash would leave it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // Normally the last connection to close copies the log into the database and deletes it.
        // Switching that off leaves the log on disk.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The checkpoint moves the good prefs table into the main file, and the later DROP stays
        // in the log. The main file alone would look healthy, so the damage shows only when both
        // are read together.
        const std::string sql = fmt::format(
            "PRAGMA journal_mode = WAL; {} PRAGMA user_version = 1; PRAGMA wal_checkpoint; "
            "DROP TABLE prefs; CREATE TABLE other (x);",
            kPrefsTable);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const fs::path wal = path_.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal));
    const std::string originalWal = ReadBytes(wal);

    auto store = Open();
    const std::string moved = store->MovedAsidePath();
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(capture_->Contains("prefs table is missing"));
    // The log keeps the moved file's name plus "-wal", the name under which SQLite looks for it,
    // so the pair can still be opened together.
    EXPECT_EQ(ReadBytes(moved + "-wal"), originalWal);
    EXPECT_TRUE(store->Values().empty());
    store->SetInt("fresh", 1);
    store.reset();
    EXPECT_EQ(Open()->Values().size(), 1u);
}

TEST_F(SqlitePrefsStoreTest, MovedAsideNamesNeverReplaceEarlierOnes) {
    // Names for this second and the next two are taken, so the clock cannot slip past them.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> decoys;
    for (int s = 0; s < 3; ++s) {
        decoys.push_back(path_.string() + ".corrupt-" + UtcStamp(now + s));
        WriteBytes(decoys.back(), "decoy");
    }
    std::vector<std::string> moved;
    for (int round = 0; round < 2; ++round) {
        // The round number makes the two contents differ, so a second move that replaced the first
        // would be noticed below.
        WriteBytes(path_, Garbage() + std::to_string(round));
        moved.push_back(Open()->MovedAsidePath());
        ASSERT_FALSE(moved.back().empty());
    }
    EXPECT_NE(moved[0], moved[1]);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ReadBytes(moved[round]), Garbage() + std::to_string(round));
    }
    for (const fs::path& d : decoys) EXPECT_EQ(ReadBytes(d), "decoy");
}

TEST_F(SqlitePrefsStoreTest, FileThatCannotBeMovedAsideIsNeverOverwritten) {
    // Too long a name to take the ".corrupt-..." suffix, so the rename fails even for root.
    const fs::path path = dir_ / std::string(240, 'p');
    WriteBytes(path, Garbage());
    {
        auto store = Open(path);
        EXPECT_FALSE(store->IsDurable());
        EXPECT_TRUE(store->MovedAsidePath().empty());
        ASSERT_EQ(capture_->lines.size(), 1u);
        EXPECT_TRUE(capture_->Contains("could not be moved aside"));
        store->SetInt("gold", 5);
        // The store still serves values from memory, though it has no file to keep them in.
        EXPECT_EQ(store->GetInt("gold"), 5);
        store->Commit();
    }
    // Neither the explicit commit nor the destructor may touch the file that could not be moved.
    EXPECT_EQ(ReadBytes(path), Garbage());
    EXPECT_EQ(capture_->lines.size(), 1u);
}

TEST_F(SqlitePrefsStoreTest, KeepsWorkingInMemoryWhenNoFileCanBeWritten) {
    // A plain file in place of a parent folder makes creating the path fail whatever the user's
    // permissions.
    WriteBytes(dir_ / "blocker", "a file where a folder should be");
    const std::vector<std::pair<std::string, const char*>> cases = {
        {(dir_ / "blocker" / "prefs.sqlite").string(), "could not be created"},
        {"", "no file was named"},
    };
    for (const auto& [path, fragment] : cases) {
        SCOPED_TRACE(path);
        capture_->lines.clear();
        SqlitePrefsStore store(path, console_);
        EXPECT_FALSE(store.IsDurable());
        ASSERT_EQ(capture_->lines.size(), 1u);
        EXPECT_TRUE(capture_->Contains(fragment)) << capture_->lines[0];
        store.SetFloat("volume", 0.5f);
        store.Commit();
        EXPECT_EQ(store.GetFloat("volume"), 0.5f);
        // Committing without a file adds no further line; the one from opening was enough.
        EXPECT_EQ(capture_->lines.size(), 1u);
    }
}

TEST_F(SqlitePrefsStoreTest, MissingFolderOrEmptyFileStartsAFreshStoreQuietly) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.sqlite";
    fs::create_directories(dir_ / "empty");
    const fs::path empty = dir_ / "empty" / "prefs.sqlite";
    WriteBytes(empty, "");
    // The folders of nested do not exist yet, so the store has to create them. An empty file holds
    // no data to rescue, so it is used in place instead of being moved aside.
    for (const fs::path& path : {nested, empty}) {
        SCOPED_TRACE(path.string());
        {
            auto store = Open(path);
            EXPECT_TRUE(store->IsDurable());
            EXPECT_TRUE(store->MovedAsidePath().empty());
            store->SetInt("x", 9);
        }
        EXPECT_EQ(Open(path)->GetInt("x"), 9);
        EXPECT_EQ(PragmaText(path, "PRAGMA user_version"), "1");
    }
    EXPECT_TRUE(capture_->lines.empty());
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string before Apply runs, because setenv and unsetenv may
    // invalidate the pointer getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        // No value removes the variable, while an empty string sets it to empty. The path test
        // needs both states.
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Not a copy: the name must outlive this object, as the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultPrefsPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome, home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME wins. Unset, empty or relative, it gives way to .local/share under
    // HOME, and with neither variable there is no path at all.
    const std::vector<Case> cases = {
        {"/data/xdg", "/home/u", "/data/xdg/fizzwright/prefs.sqlite"},
        {std::nullopt, "/home/u", "/home/u/.local/share/fizzwright/prefs.sqlite"},
        {"", "/home/u", "/home/u/.local/share/fizzwright/prefs.sqlite"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/fizzwright/prefs.sqlite"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Both variables are put back at the end of each round, before the next case sets its own.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultPrefsPath(), c.expected) << c.dataHome.value_or("(unset)");
    }
}

}  // namespace
}  // namespace fizz
