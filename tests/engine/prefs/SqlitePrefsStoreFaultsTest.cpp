// Tests of a save that is never lost: a file that cannot be read now is left untouched and
// retried, a read-only or newer file is played without writing, a bad row costs that row only,
// one writer per save, rotating backups restored when the save is damaged.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/sqlite/SaveBackups.h"
#include "tests/engine/prefs/FaultVfs.h"
#include "tests/engine/prefs/PrefsTestFiles.h"

namespace fizz {
namespace {

using namespace prefstest;
using testing::FaultVfsFaults;
using testing::FaultVfsName;

class SqlitePrefsStoreFaultsTest : public SqlitePrefsStoreTest {
protected:
    // The faults are shared by the whole process, so they are cleared even when a test stopped
    // early; otherwise the next test would start with them. This comes before the base class
    // deletes the folder.
    void TearDown() override {
        FaultVfsFaults().Clear();
        SqlitePrefsStoreTest::TearDown();
    }
    // Only a store opened with these options meets the faults. Plain Open() passes no VFS name, so
    // it isn't routed through the faulty one.
    SqlitePrefsOptions Faulty() {
        SqlitePrefsOptions o;
        o.vfs = FaultVfsName();
        return o;
    }
    // A save as a previous run leaves it: closed cleanly, so the next open must map a fresh log.
    void MakeSave() {
        // There is no Commit here: the values have to reach the file when the store is destroyed
        // at the end of the function.
        auto store = Open();
        store->SetFloat("MoneyReal1", 1500.0f);
        store->SetInt("BurgerProcessorLevel1", 7);
        store->SetString("SoundCase", "on");
    }
    // Checks all three value types. Tests that build the save through plain SQL insert the same
    // three values, so this works for them as well.
    void ExpectSaveIntact(SqlitePrefsStore& store) {
        EXPECT_EQ(store.GetFloat("MoneyReal1"), 1500.0f);
        EXPECT_EQ(store.GetInt("BurgerProcessorLevel1"), 7);
        EXPECT_EQ(store.GetString("SoundCase"), "on");
    }
    // Every file of the folder with a digest of its bytes, to show that nothing was written or
    // moved. Reading a file may leave SQLite's empty log and shared-memory files behind; they
    // hold nothing.
    std::map<std::string, std::string> Folder() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            const std::string bytes = ReadBytes(entry.path());
            const auto endsWith = [&](const char* tail) {
                // The length is compared first, because subtracting a longer tail from a shorter
                // name would wrap around to a huge position.
                return name.size() >= std::strlen(tail) && name.compare(name.size() - std::strlen(tail), std::string::npos, tail) == 0;
            };
            // A log that isn't empty stays in the map, since it can hold changes that have not yet
            // reached the main file. Leaving it out would hide a write.
            if (endsWith(".lock") || endsWith("-shm") || (endsWith("-wal") && bytes.empty())) continue;
            // std::hash is only meant to agree within one run of the program, which is enough here
            // because both maps are made in the same test.
            files[name] = fmt::format("{} bytes, digest {:x}", bytes.size(), std::hash<std::string>{}(bytes));
        }
        return files;
    }
};

TEST_F(SqlitePrefsStoreFaultsTest, SaveThatCannotBeReadNowIsLeftUntouchedAndLoadsOnceItCan) {
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    auto& faults = FaultVfsFaults();
    const std::vector<Case> cases = {
        // A full disk: the log's shared memory cannot grow, and writes are refused.
        {"full disk", [&] { faults.shmMap = SQLITE_IOERR_SHMSIZE; faults.write = SQLITE_FULL; }},
        {"I/O error on read", [&] { faults.read = SQLITE_IOERR_READ; }},
        {"permission denied", [&] { faults.openMain = SQLITE_CANTOPEN; }},
        {"locked", [&] { faults.openMain = SQLITE_BUSY; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so no log, lock or backup of the previous case
        // can influence what is opened.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        capture_->lines.clear();
        MakeSave();
        // Taken after the save is closed and before the fault is switched on, so it describes the
        // save as the failing open finds it.
        const auto before = Folder();
        c.fault();
        {
            auto store = Open(path_, Faulty());
            EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::MemoryOnly);
            EXPECT_FALSE(store->SavingNotice().empty());
            ASSERT_EQ(capture_->lines.size(), 1u);
            EXPECT_TRUE(capture_->Contains("cannot be read right now")) << capture_->lines[0];
            EXPECT_TRUE(capture_->Contains("left untouched"));
            // Played from nothing in the meantime: none of it may land in the real save.
            store->SetFloat("MoneyReal1", 3.0f);
            store->Commit();
            store->OnSceneChange();  // still failing: retried quietly
            store->Commit();
        }
        // The faults stay on until the store is destroyed, so closing it is covered by the
        // comparison as well as opening, committing and retrying. The comparison then has to come
        // before the next open, which is allowed to write.
        faults.Clear();
        EXPECT_EQ(Folder(), before);
        auto store = Open(path_, Faulty());
        EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::Saving);
        ExpectSaveIntact(*store);
    }
}

TEST_F(SqlitePrefsStoreFaultsTest, RetryAtSceneChangeBringsTheSaveBackAndDropsWhatWasPlayedFromNothing) {
    MakeSave();
    // The save itself is fine and only reading it fails, so the store starts empty in memory while
    // the file keeps its three values.
    FaultVfsFaults().read = SQLITE_IOERR_READ;
    auto store = Open(path_, Faulty());
    ASSERT_EQ(store->mode(), SqlitePrefsStore::Mode::MemoryOnly);
    store->SetFloat("MoneyReal1", 3.0f);
    store->SetInt("FirstTimeMoney1", 1);
    store->Commit();
    FaultVfsFaults().Clear();
    // The retry replaces the values in memory rather than merging them: the money goes from 3 back
    // to 1500, and the key set in the meantime disappears. Keeping either would let a game played
    // from nothing overwrite real progress.
    store->OnSceneChange();
    EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::Saving);
    EXPECT_TRUE(store->SavingNotice().empty());
    EXPECT_TRUE(capture_->Contains("can be read again"));
    ExpectSaveIntact(*store);
    EXPECT_FALSE(store->HasKey("FirstTimeMoney1"));
    store->SetInt("BurgerProcessorLevel1", 8);
    // Closing without a commit has to write the 8, which shows that the store is fully attached to
    // the file again after the retry.
    store.reset();
    EXPECT_EQ(Open()->GetInt("BurgerProcessorLevel1"), 8);
}

TEST_F(SqlitePrefsStoreFaultsTest, ReadOnlySaveIsLoadedAndPlayedWithoutWriting) {
    MakeSave();
    const auto before = Folder();
    FaultVfsFaults().readOnlyMain = true;
    {
        auto store = Open(path_, Faulty());
        EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::ReadOnly);
        ExpectSaveIntact(*store);
        // The text after << is evaluated only if the check fails, and at(0) then throws if no line
        // was captured instead of reading past the end.
        EXPECT_TRUE(capture_->Contains("opened read-only")) << capture_->lines.at(0);
        // A change is visible to the running game although it can't be kept. The folder comparison
        // after the block shows that it stayed in memory.
        store->SetFloat("MoneyReal1", 9.0f);
        EXPECT_EQ(store->GetFloat("MoneyReal1"), 9.0f);
        store->Commit();
    }
    EXPECT_EQ(Folder(), before);
}

TEST_F(SqlitePrefsStoreFaultsTest, SecondCopyOnTheSameSaveOpensItReadOnlyAndNeverMergesKeyByKey) {
    MakeSave();
    // This store stays open through the block below and so holds the right to write; the second
    // one finds the save taken.
    auto first = Open();
    ASSERT_EQ(first->mode(), SqlitePrefsStore::Mode::Saving);
    {
        auto second = Open();
        EXPECT_EQ(second->mode(), SqlitePrefsStore::Mode::ReadOnly);
        EXPECT_TRUE(capture_->Contains("another copy of the game")) << capture_->lines.at(0);
        EXPECT_NE(second->SavingNotice().find("already open"), std::string::npos);
        ExpectSaveIntact(*second);
        // The two copies change different keys. If the second could write, the save would end up
        // with 2000 from one game and 99 and "off" from the other, a state that neither of them
        // was ever in.
        second->SetInt("BurgerProcessorLevel1", 99);
        second->SetString("SoundCase", "off");
        second->Commit();
        first->SetFloat("MoneyReal1", 2000.0f);
        first->Commit();
    }
    // The first store has to let go of the save before the next open, which would otherwise become
    // read-only too.
    first.reset();
    auto store = Open();
    EXPECT_EQ(store->GetFloat("MoneyReal1"), 2000.0f);
    EXPECT_EQ(store->GetInt("BurgerProcessorLevel1"), 7);
    EXPECT_EQ(store->GetString("SoundCase"), "on");
}

TEST_F(SqlitePrefsStoreFaultsTest, BadRowCostsThatRowOnlyAndIsSetAsideForRecovery) {
    // The insert is a ready SQL tuple that goes in behind three good rows. The shown key is how
    // the message should name the row, with a substitute text when the key is NULL.
    struct Row {
        const char* name;
        const char* insert;
        const char* shownKey;
        const char* reason;
    };
    // 5000000000 is above 2147483647, the largest 32-bit integer, though SQLite itself stores it
    // without trouble. The float row holds an integer because floats are saved as their bit
    // pattern, and -1 is refused as one.
    const std::vector<Row> rows = {
        {"int row holding text", "('gold', 'int', 'lots')", "'gold'", "does not fit the type 'int'"},
        {"unknown type name", "('speed', 'double', 1.5)", "'speed'", "type 'double' is unknown"},
        {"NULL key", "(NULL, 'int', 3)", "(no key)", "key is not text"},
        {"int beyond 32 bits", "('big', 'int', 5000000000)", "'big'", "does not fit"},
        {"float bits out of range", "('f', 'float', -1)", "'f'", "does not fit the type 'float'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        capture_->lines.clear();
        // A table of an older shape, without constraints, so that any row can exist.
        RunSql(path_, fmt::format("CREATE TABLE prefs (key, type, value); PRAGMA user_version = 1; "
                                  "INSERT INTO prefs VALUES ('MoneyReal1', 'float', {}), "
                                  "('BurgerProcessorLevel1', 'int', 7), ('SoundCase', 'string', 'on'), {};",
                                  0x44BB8000u /* 1500.0f */, r.insert)
                          .c_str());
        {
            auto store = Open();
            // One bad row must not turn the whole file into a damaged save: the store can still
            // write, and nothing has been moved aside.
            EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::Saving);
            EXPECT_TRUE(store->MovedAsidePath().empty());
            ExpectSaveIntact(*store);
            EXPECT_EQ(store->Values().size(), 3u);
            ASSERT_EQ(capture_->lines.size(), 1u);
            const std::string& line = capture_->lines[0];
            EXPECT_NE(line.find("1 row(s) could not be read"), std::string::npos) << line;
            EXPECT_NE(line.find(r.shownKey), std::string::npos) << line;
            EXPECT_NE(line.find(r.reason), std::string::npos) << line;
            EXPECT_NE(line.find("prefs_set_aside"), std::string::npos) << line;
        }
        // Read after the store has closed, through a connection of its own, so the row is known to
        // be in the file and not just in memory.
        EXPECT_EQ(PragmaText(path_, "SELECT count(*) FROM prefs_set_aside"), "1");
        EXPECT_NE(PragmaText(path_, "SELECT reason FROM prefs_set_aside").find(r.reason), std::string::npos);
        // The captured lines are not cleared before this second open. The count staying at 1 means
        // the bad row has left the table that is loaded, so it is neither reported nor set aside
        // again.
        auto again = Open();
        ExpectSaveIntact(*again);
        EXPECT_EQ(capture_->lines.size(), 1u) << "the row was reported again";
    }
}

TEST_F(SqlitePrefsStoreFaultsTest, NewerFormatIsOpenedReadOnlyAndNeverReplaced) {
    // The float goes in as its bits: 0x44BB8000 is formatted as the decimal 1153138688 and has to
    // load as 1500.0. The table has the usual shape and only the format number 2 is newer, so the
    // values can be read but must not be written.
    RunSql(path_, fmt::format("{} PRAGMA user_version = 2; INSERT INTO prefs VALUES ('BurgerProcessorLevel1', 'int', "
                              "7), ('MoneyReal1', 'float', {}), ('SoundCase', 'string', 'on');",
                              kPrefsTable, 0x44BB8000u)
                      .c_str());
    const auto before = Folder();
    {
        auto store = Open();
        EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::ReadOnly);
        EXPECT_TRUE(store->MovedAsidePath().empty());
        ExpectSaveIntact(*store);
        ASSERT_EQ(capture_->lines.size(), 1u);
        EXPECT_TRUE(capture_->Contains("newer version of the game (format 2")) << capture_->lines[0];
        // The change is both committed and followed by closing the store, the two moments at which
        // values are otherwise written.
        store->SetInt("BurgerProcessorLevel1", 1);
        store->Commit();
    }
    EXPECT_EQ(Folder(), before);

    // A newer shape of the table this build cannot read is kept as it is, too.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    RunSql(path_, "CREATE TABLE settings (name, data); PRAGMA user_version = 3;");
    const auto newer = Folder();
    capture_->lines.clear();
    {
        auto store = Open();
        // With no prefs table there is nothing to load, so the store runs from memory instead of
        // read-only as above. The file must still not be taken for a damaged one and moved aside.
        EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::MemoryOnly);
        EXPECT_TRUE(capture_->Contains("newer version of the game (format 3)")) << capture_->lines.at(0);
        store->SetInt("BurgerProcessorLevel1", 1);
    }
    EXPECT_EQ(Folder(), newer);
}

TEST_F(SqlitePrefsStoreFaultsTest, BackupsRotateAtSceneChangesAndSkipUnchangedStates) {
    auto store = Open();
    const auto backup = [&](int n) { return fs::path(backups::PathOf(path_.string(), n)); };
    // Five rounds against three kept backups make the two oldest drop out. Backup 1 is the newest,
    // so backup n holds round 6 - n: 5, 4 and 3.
    for (int round = 1; round <= 5; ++round) {
        store->SetInt("round", round);
        store->Commit();
        store->OnSceneChange();
        // The backup is made in the background. Without the wait, the next scene change or the
        // checks below could come before it is finished.
        store->WaitForBackground();
        // If this call also made a backup, every state would be stored twice and the three files
        // would hold 5, 5 and 4 instead of 5, 4 and 3.
        store->OnSceneChange();  // nothing changed: the newest backup stays as it is
        store->WaitForBackground();
    }
    EXPECT_TRUE(capture_->lines.empty()) << capture_->lines.at(0);
    const auto listed = backups::List(path_.string());
    ASSERT_EQ(listed.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The list starts at index 0 and the backup numbers at 1, hence n - 1.
        EXPECT_TRUE(listed[n - 1].good) << listed[n - 1].reason;
        EXPECT_EQ(PragmaText(backup(n), "SELECT value FROM prefs WHERE key = 'round'"), std::to_string(6 - n));
    }
    EXPECT_FALSE(fs::exists(backup(4)));
}

TEST_F(SqlitePrefsStoreFaultsTest, DamagedSaveIsReplacedByTheNewestGoodBackup) {
    {
        // Leaves two backups behind: number 1 with round 2 and number 2 with round 1.
        auto store = Open();
        store->SetInt("round", 1);
        store->Commit();
        store->OnSceneChange();
        store->WaitForBackground();
        store->SetInt("round", 2);
        store->Commit();
        store->OnSceneChange();
        store->WaitForBackground();
    }
    // The newest backup is damaged as well: the one before it is restored.
    WriteBytes(backups::PathOf(path_.string(), 1), Garbage());
    WriteBytes(path_, Garbage());
    // The log next to the save could still hold pages of round 2. With both side files gone, a
    // backup is the only place a value can come from. Removing a file that doesn't exist is not an
    // error.
    fs::remove(path_.string() + "-wal");
    fs::remove(path_.string() + "-shm");
    capture_->lines.clear();
    auto store = Open();
    EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::Saving);
    // The value is 1 and not 2, because backup 1 was damaged as well and the search had to go on
    // to backup 2.
    EXPECT_EQ(store->GetInt("round"), 1);
    EXPECT_EQ(store->RestoredBackup(), backups::PathOf(path_.string(), 2));
    // The damaged file is moved aside byte for byte, not deleted; Garbage() gives the same bytes
    // on every call, so the two can be compared.
    EXPECT_EQ(ReadBytes(store->MovedAsidePath()), Garbage());
    ASSERT_EQ(capture_->lines.size(), 1u);
    EXPECT_TRUE(capture_->Contains("newest good backup")) << capture_->lines[0];
    // The restored file has to be a normal save again: a change made after the restore survives
    // closing and reopening.
    store->SetInt("round", 3);
    store.reset();
    EXPECT_EQ(Open()->GetInt("round"), 3);
}

TEST(PrefsStoreNumbers, MoneyUnderAnotherTypeIsReadNotReset) {
    MemoryPrefsStore store;
    store.SetFloat("asFloat", 1500.0f);
    store.SetInt("asInt", 1500);
    store.SetString("asText", "1500");
    store.SetString("asExponent", "2.5e9");
    // GetInt and GetFloat give their default when the type differs, whereas GetNumber converts.
    // The same 1500 stored as a float, an integer or text must come out equal, or money saved
    // under another type would look like none at all.
    for (const char* key : {"asFloat", "asInt", "asText"}) EXPECT_EQ(store.GetNumber(key), 1500.0) << key;
    // 2.5e9 doesn't fit a 32-bit integer, so the text has to be read as a double and not by way of
    // an int.
    EXPECT_EQ(store.GetNumber("asExponent"), 2.5e9);
    // The whole text has to be one finite decimal number. A leading space, a hex prefix, trailing
    // letters, the words for infinity and NaN, and 1e999, which is beyond the range of a double,
    // are all refused. The result is then empty and not 0, so a caller can tell unreadable money
    // from no money.
    for (const char* text : {"", "lots", " 12", "0x10", "inf", "nan", "1e999", "12abc"}) {
        store.SetString("bad", text);
        EXPECT_FALSE(store.GetNumber("bad").has_value()) << text;
    }
    EXPECT_FALSE(store.GetNumber("absent").has_value());
}

}  // namespace
}  // namespace fizz
