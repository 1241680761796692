// fizzwright save: check reports without changing, export then import gives back the same save,
// import never replaces a save unless told (and then keeps it), restore lists and restores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "apps/fizzwright/Commands.h"
#include "engine/prefs/sqlite/SaveBackups.h"
#include "tests/engine/prefs/PrefsTestFiles.h"

namespace fizz::cli {
namespace {

using namespace prefstest;

// Returns everything written so far, from the start of the stream, so it has to run before the
// stream is closed.
std::string ReadStream(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// Runs the save command inside the test process on the store file that the base fixture provides.
class SaveCommandTest : public SqlitePrefsStoreTest {
protected:
    struct Result {
        int code;
        std::string out, err;
    };
    // Both streams are read into the Result before they are closed, so the caller gets plain
    // strings and has nothing to release.
    Result Run(std::vector<std::string> args) {
        Output io{std::tmpfile(), std::tmpfile()};
        const int code = Save(args, io);
        Result r{code, ReadStream(io.out), ReadStream(io.err)};
        std::fclose(io.out);
        std::fclose(io.err);
        return r;
    }
    std::string File() const { return path_.string(); }
};

// The values are the ones a text format loses most easily: special floats, the lowest int, and
// strings or keys that are not plain text.
TEST_F(SaveCommandTest, ExportThenImportGivesBackEveryValueExactly) {
    {
        // No Commit is called; the values reach the file when the store goes away at the end of
        // this block, before export opens it.
        auto store = Open();
        // This is 2^24, above which a float can no longer hold every whole number.
        store->SetFloat("MoneyReal1", 16777216.0f);
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("minusInfinity", -std::numeric_limits<float>::infinity());
        store->SetFloat("negativeZero", -0.0f);
        store->SetFloat("tenth", 0.1f);
        store->SetInt("intMin", std::numeric_limits<int32_t>::min());
        // The explicit length 3 keeps the NUL and the b; built from the literal alone, the string
        // would end after the a.
        store->SetString("embeddedNul", std::string("a\0b", 3));
        store->SetString("notUtf8", "\xff\xfe");
        // The fourth byte begins a two-byte UTF-8 character that never ends, so here the key
        // itself is not valid text.
        store->SetString(std::string("key\xc3", 4), "x");
    }
    const std::string doc = (dir_ / "doc.json").string();
    const Result exported = Run({"export", File(), "--to", doc});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string copy = (dir_ / "copy.sqlite").string();
    const Result imported = Run({"import", copy, "--from", doc});
    ASSERT_EQ(imported.code, 0) << imported.err;

    auto original = Open();
    auto back = Open(copy);
    ASSERT_EQ(back->Values().size(), original->Values().size());
    for (const auto& [key, value] : original->Values()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(back->HasKey(key));
        const PrefsValue& other = back->Values().at(key);
        // The index tells which type is held, so an int that came back as a float of equal value
        // still fails.
        ASSERT_EQ(other.index(), value.index());
        if (const auto* f = std::get_if<float>(&value)) {
            float g = std::get<float>(other);
            // Comparing bytes tells -0.0 from 0.0, which == would call equal. A NaN is unequal
            // even to itself, so two NaNs count as a match whatever their bits.
            EXPECT_EQ(std::memcmp(f, &g, sizeof g) == 0 || (std::isnan(*f) && std::isnan(g)), true);
        } else {
            EXPECT_EQ(other, value);
        }
    }
}

TEST_F(SaveCommandTest, ImportNeverReplacesASaveUnlessToldAndThenKeepsIt) {
    // The temporary store is gone at the end of the statement, so the save is written and no
    // longer held when the import starts.
    Open()->SetInt("BurgerProcessorLevel1", 7);
    const std::string doc = (dir_ / "doc.json").string();
    WriteBytes(doc, R"({"fizzwright_save": 1, "values": [{"key": "BurgerProcessorLevel1", "type": "int", "value": 2}]})");
    const Result refused = Run({"import", File(), "--from", doc});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
    EXPECT_EQ(Open()->GetInt("BurgerProcessorLevel1"), 7);

    {
        // While this store is open even --overwrite is refused. The block then closes it, so that
        // the same command can succeed below.
        auto running = Open();  // a game holds the save
        const Result busy = Run({"import", File(), "--from", doc, "--overwrite"});
        EXPECT_EQ(busy.code, 1);
        EXPECT_NE(busy.err.find("running copy of the game"), std::string::npos) << busy.err;
    }
    const Result replaced = Run({"import", File(), "--from", doc, "--overwrite"});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    EXPECT_EQ(Open()->GetInt("BurgerProcessorLevel1"), 2);
    const size_t at = replaced.out.find("moved to ");
    ASSERT_NE(at, std::string::npos) << replaced.out;
    // The path lies between "moved to ", 9 characters long, and the closing bracket. For "(moved
    // to /x)" at is 1 and the bracket is at 12, so 2 characters from position 10 give "/x".
    const std::string earlier = replaced.out.substr(at + 9, replaced.out.find(')', at) - at - 9);
    EXPECT_EQ(Open(earlier)->GetInt("BurgerProcessorLevel1"), 7);

    struct Bad {
        const char* doc;
        const char* problem;
    };
    // 5000000000 is above the int32 limit of 2147483647, and 1e300 is far above the largest float,
    // about 3.4e38. Most rows expect the JSON pointer to the faulty entry.
    const std::vector<Bad> bad = {
        {R"({"values": []})", "/fizzwright_save: missing"},
        {R"({"fizzwright_save": 1, "values": [{"key": "a", "type": "int", "value": 5000000000}]})", "/values/0/value"},
        {R"({"fizzwright_save": 1, "values": [{"key": "a", "type": "double", "value": 1}]})", "/values/0/type"},
        {R"({"fizzwright_save": 1, "values": [{"type": "int", "value": 1}]})", "/values/0/key"},
        {R"({"fizzwright_save": 1, "values": [{"key": "a", "type": "float", "value": 1e300}]})", "beyond the range"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.doc);
        WriteBytes(doc, b.doc);
        const Result r = Run({"import", (dir_ / "new.sqlite").string(), "--from", doc});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(b.problem), std::string::npos) << r.err;
        // A document with a fault leaves no new save behind, not even an empty one.
        EXPECT_FALSE(fs::exists(dir_ / "new.sqlite"));
    }
}

TEST_F(SaveCommandTest, CheckReportsEveryProblemAndChangesNothing) {
    // The table is made by hand with untyped columns, so it accepts rows of the wrong kind: text
    // under 'int', and a type 'double' that the save does not know. Only 'ok' can be read, hence
    // "1 values".
    RunSql(path_, fmt::format("CREATE TABLE prefs (key, type, value); PRAGMA user_version = 1; "
                              "INSERT INTO prefs VALUES ('gold', 'int', 'lots'), ('speed', 'double', 1.5), "
                              "('ok', 'int', 1);")
                      .c_str());
    // The unreadable backup is the third problem, beside the two bad rows.
    WriteBytes(backups::PathOf(File(), 1), Garbage());
    const std::string before = ReadBytes(path_);
    const Result r = Run({"check", File()});
    EXPECT_EQ(r.code, 1);
    for (const char* line : {"row 'gold' cannot be read", "row 'speed' cannot be read", "backup 1",
                             "1 values, 3 problem(s)"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
    // Byte for byte the same: check reports the bad rows and repairs nothing.
    EXPECT_EQ(ReadBytes(path_), before);

    // Now the whole file is unreadable and not just some rows, and it too must be left exactly as
    // found.
    WriteBytes(path_, Garbage());
    const Result damaged = Run({"check", File()});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.out.find("damaged"), std::string::npos) << damaged.out;
    EXPECT_EQ(ReadBytes(path_), Garbage());
}

TEST_F(SaveCommandTest, RestoreListsBackupsAndRestoresOneKeepingTheSave) {
    {
        auto store = Open();
        // Each round makes one backup: commit the value, change the scene, then wait for the
        // background work so the next round cannot overtake it. The newest backup is number 1, so
        // afterwards 1 holds round 2 and 2 holds round 1.
        for (int round = 1; round <= 2; ++round) {
            store->SetInt("round", round);
            store->Commit();
            store->OnSceneChange();
            store->WaitForBackground();
        }
        // The current save differs from both backups, so a restore that did nothing would show up
        // as 3.
        store->SetInt("round", 3);
    }
    const Result listed = Run({"restore", File()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("1  "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2  "), std::string::npos) << listed.out;

    const Result restored = Run({"restore", File(), "--backup", "2"});
    ASSERT_EQ(restored.code, 0) << restored.err;
    EXPECT_EQ(Open()->GetInt("round"), 1);
    EXPECT_NE(restored.out.find("moved to"), std::string::npos);

    // There is no backup 9; asking for it is a wrong argument and not a failed restore.
    EXPECT_EQ(Run({"restore", File(), "--backup", "9"}).code, 2);
    // In order: no action, an unknown action, no file, --to without its value, one argument too
    // many, and an import without --from.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"frob", File()}, {"check"}, {"export", File(), "--to"},
                                               {"check", File(), "extra"}, {"import", File()}}) {
        EXPECT_EQ(Run(args).code, 2) << (args.empty() ? "" : args[0]);
    }
}

}  // namespace
}  // namespace fizz::cli
