// The browser's snapshot store over a map of text slots: values come back exactly after a reload,
// a failed write loses nothing, and whatever cannot be read is kept aside rather than written over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "engine/core/Console.h"
#include "engine/prefs/browser/SnapshotPrefsStore.h"

namespace fizz {
namespace {

// localStorage as the store sees it, with switches for a full quota and storage turned off.
class MapSlots : public TextSlots {
public:
    // An empty slot is a successful read that yields nullopt; only a failing storage returns
    // false. The store has to tell these apart, since the first means a new player and the second
    // a save that may exist but can't be seen. The comma expression sets the error and then
    // returns false.
    bool Read(const std::string& name, std::optional<std::string>& text, std::string& error) override {
        if (readFails) return error = "SecurityError", false;
        auto it = slots.find(name);
        text = it == slots.end() ? std::nullopt : std::optional<std::string>(it->second);
        return true;
    }
    // A refused write changes neither the slots nor the counter, so the count covers successful
    // writes to any slot, not just the snapshot's.
    bool Write(const std::string& name, const std::string& text, std::string& error) override {
        if (writeFails) return error = "QuotaExceededError", false;
        slots[name] = text;
        ++writes;
        return true;
    }
    std::map<std::string, std::string> slots;
    bool readFails = false, writeFails = false;
    int writes = 0;
};

// The slots outlive the stores opened on them, so opening a second store over the same map plays
// the part of a page reload.
class SnapshotPrefsStoreTest : public ::testing::Test {
protected:
    SnapshotPrefsStoreTest() { console.AddSink(lines); }
    std::unique_ptr<SnapshotPrefsStore> Open() { return std::make_unique<SnapshotPrefsStore>(slots, console); }
    // Wraps entries in a document of format 1. The caller supplies the commas between entries, and
    // text that isn't a valid entry goes in unchanged.
    std::string Snapshot(const std::string& values) { return R"({"fizzwright_prefs": 1, "values": [)" + values + "]}"; }

    MapSlots slots;
    Console console;
    std::shared_ptr<CaptureSink> lines = std::make_shared<CaptureSink>();
};

// Compares floats by their bits, because == would call -0.0 and 0.0 equal and would call a NaN
// unequal to itself.
uint32_t BitsOf(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_F(SnapshotPrefsStoreTest, EveryValueComesBackExactlyAfterAReload) {
    // Five bytes that are not valid UTF-8: 0xE9 has no continuation bytes after it and 0xFF never
    // occurs in UTF-8. They are used both as a key and as a value, so both have to survive a text
    // format that can't hold them directly.
    const std::string notUtf8("caf\xE9\xFF", 5);
    const float floats[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    {
        auto store = Open();
        EXPECT_EQ(store->mode(), SnapshotPrefsStore::Mode::Saving);
        store->SetInt("min", INT32_MIN);
        store->SetInt("max", INT32_MAX);
        for (size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->SetString("empty", "");
        store->SetString("quote", "say \"hi\"\n\\ \xC3\xA9");
        store->SetString(notUtf8, notUtf8);
        store->Commit();
    }
    // The first store is gone by now, so everything read here has to come from the slots.
    auto again = Open();
    EXPECT_EQ(again->GetInt("min"), INT32_MIN);
    EXPECT_EQ(again->GetInt("max"), INT32_MAX);
    for (size_t i = 0; i < std::size(floats); ++i) {
        const PrefsValue& v = again->Values().at("f" + std::to_string(i));
        // The type is checked first because std::get throws on the wrong alternative, which would
        // end the test without naming the float.
        ASSERT_TRUE(std::holds_alternative<float>(v)) << i;
        EXPECT_EQ(BitsOf(std::get<float>(v)), BitsOf(floats[i])) << "float " << i;
    }
    EXPECT_EQ(again->GetString("empty", "x"), "");
    EXPECT_EQ(again->GetString("quote"), "say \"hi\"\n\\ \xC3\xA9");
    EXPECT_EQ(again->GetString(notUtf8), notUtf8);
    // 2 integers, 7 floats and 3 strings make 12 keys; any other count means an entry was dropped
    // or added on the way.
    EXPECT_EQ(again->Values().size(), 2 + std::size(floats) + 3);
}

TEST_F(SnapshotPrefsStoreTest, OneWholeSnapshotPerCommitThatChangedSomethingAndDeletesStayDeleted) {
    auto store = Open();
    store->Commit();
    EXPECT_EQ(slots.writes, 0) << "nothing changed";
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("a", 3);
    store->Commit();
    // The second commit has nothing new to write. Three sets and two commits must therefore cost
    // one write, not two or three.
    store->Commit();
    EXPECT_EQ(slots.writes, 1);
    // A delete has to count as a change like a set does. Otherwise the next commit would be
    // skipped and "b" would return after a reload.
    store->DeleteKey("b");
    store->Commit();
    EXPECT_EQ(slots.writes, 2);
    auto again = Open();
    EXPECT_EQ(again->GetInt("a"), 3);
    EXPECT_FALSE(again->HasKey("b"));
}

TEST_F(SnapshotPrefsStoreTest, AFailedWriteKeepsTheChangeAndTheLastGoodSnapshotAndSaysSoOnce) {
    auto store = Open();
    store->SetInt("money", 10);
    store->Commit();
    // From here 20 exists only in the store's memory while the slot still holds 10. Two commits
    // fail in a row, so that the count below can show the second one stays silent.
    slots.writeFails = true;
    store->SetInt("money", 20);
    store->Commit();
    store->Commit();
    EXPECT_EQ(store->SavingNotice(), "Progress is not saved: the browser's storage is full or turned off.");
    int reported = 0;
    for (const auto& l : lines->lines) reported += l.find("was not written (QuotaExceededError)") != std::string::npos;
    EXPECT_EQ(reported, 1) << "a failure in a row is reported once";
    EXPECT_EQ(Open()->GetInt("money"), 10) << "the last good snapshot is still there";

    slots.writeFails = false;
    // Nothing is set between the failure and this commit, so the store has to remember that 20 is
    // still unwritten. Treating the failed commit as done would leave 10 in the slot.
    store->Commit();
    EXPECT_EQ(store->SavingNotice(), "");
    EXPECT_TRUE(lines->Contains("the save is written again"));
    EXPECT_EQ(Open()->GetInt("money"), 20);
}

TEST_F(SnapshotPrefsStoreTest, EntriesThatCannotBeReadAreSetAsideAndTheRestLoads) {
    struct Case {
        const char* entry;
        const char* reason;
    };
    // Each entry breaks one rule. 2147483648 is one more than the largest 32-bit integer, and
    // 1e300 is a valid double but too large for a float. The last entry is well formed, but its
    // key was already read with the value 5, so the first value stays and the second is set aside.
    const Case cases[] = {
        {R"(7)", "not an object"},
        {R"({"type": "int", "value": 1})", "no readable key"},
        {R"({"key": "k", "value": 1})", "no type"},
        {R"({"key": "k", "type": "int"})", "no value"},
        {R"({"key": "k", "type": "int", "value": 1.5})", "an int that is not a whole number"},
        {R"({"key": "k", "type": "int", "value": 2147483648})", "an int out of range"},
        {R"({"key": "k", "type": "float", "value": "lots"})", "a float that is not a number"},
        {R"({"key": "k", "type": "float", "value": 1e300})", "a float that is not a number"},
        {R"({"key": "k", "type": "string", "value": {"hex": "4"}})", "a string that is not text"},
        {R"({"key": "k", "type": "bool", "value": true})", "an unknown type 'bool'"},
        {R"({"key": "good", "type": "int", "value": 9})", "a second value for the same key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The slots and the captured lines are emptied for each row, or the reason and the message
        // of an earlier row could satisfy the checks of this one.
        slots.slots.clear();
        lines->lines.clear();
        slots.slots[SnapshotPrefsStore::kSnapshotName] =
            Snapshot(std::string(R"({"key": "good", "type": "int", "value": 5}, )") + c.entry);
        auto store = Open();
        EXPECT_EQ(store->GetInt("good"), 5);
        EXPECT_EQ(store->Values().size(), 1u);
        const std::string& kept = slots.slots[SnapshotPrefsStore::kSetAsideName];
        // The reason is looked for in the slot itself, so it is kept together with the entry and
        // not just printed.
        EXPECT_NE(kept.find(c.reason), std::string::npos) << kept;
        EXPECT_TRUE(lines->Contains("1 value(s) of the save cannot be read; they were set aside"));
        store->Commit();
        EXPECT_EQ(Open()->Values().size(), 1u) << "the cleaned snapshot is written";
    }
}

TEST_F(SnapshotPrefsStoreTest, ASecondSetAsideAddsToTheFirst) {
    slots.slots[SnapshotPrefsStore::kSetAsideName] = R"([{"entry": 1, "reason": "before"}])";
    slots.slots[SnapshotPrefsStore::kSnapshotName] = Snapshot(R"({"key": "k", "type": "int", "value": "x"})");
    // The returned store is dropped at once, without a commit: setting an entry aside happens on
    // opening. The earlier content has to stay in the same slot next to the new entry.
    Open();
    const std::string& kept = slots.slots[SnapshotPrefsStore::kSetAsideName];
    EXPECT_NE(kept.find("before"), std::string::npos);
    EXPECT_NE(kept.find("an int that is not a whole number"), std::string::npos);
}

TEST_F(SnapshotPrefsStoreTest, ASnapshotThatCannotBeReadIsMovedAsideAndPlayStartsEmpty) {
    // In order: JSON that breaks off, an array at the top level, no format number, values that are
    // not an array, and format 0. These make the whole snapshot unreadable, unlike a single bad
    // entry, which costs just that entry.
    const std::string broken[] = {"{\"fizzwright_prefs\": 1, \"values\": [", "[]", R"({"values": []})",
                                  R"({"fizzwright_prefs": 1, "values": {}})", R"({"fizzwright_prefs": 0, "values": []})"};
    int moved = 0;
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        slots.slots[SnapshotPrefsStore::kSnapshotName] = text;
        auto store = Open();
        // The slots are not cleared between rows, so the numbers go on: the first text ends up
        // under the suffix ".1" and the fifth under ".5". A store that reused a name would
        // overwrite the damaged text of an earlier row.
        ++moved;
        EXPECT_EQ(slots.slots[std::string(SnapshotPrefsStore::kDamagedPrefix) + "." + std::to_string(moved)], text)
            << "each damaged save keeps a name of its own";
        EXPECT_TRUE(store->Values().empty());
        EXPECT_EQ(store->mode(), SnapshotPrefsStore::Mode::Saving);
        store->SetInt("fresh", 1);
        store->Commit();
        EXPECT_EQ(Open()->GetInt("fresh"), 1);
    }
}

TEST_F(SnapshotPrefsStoreTest, WhatCannotBeKeptSafeIsNeverWrittenOver) {
    const std::string damaged = "not a save";
    // A newer version's entry of a type this one does not know is neither loaded nor set aside.
    const std::string newer = R"({"fizzwright_prefs": 2, "values": [{"key": "money", "type": "int", "value": 7},
                                  {"key": "gems", "type": "bool", "value": true}]})";
    // A row sets up the storage and the flag given to the constructor, then names the mode, the
    // money and the notice expected from them. Money is 0 where nothing could be loaded, and the
    // stored number where the save is readable but must not be written.
    struct Case {
        const char* name;
        std::string snapshot;
        bool readFails, writeFails, heldElsewhere;
        SnapshotPrefsStore::Mode mode;
        int32_t money;
        const char* notice;
    };
    const Case cases[] = {
        {"storage turned off", "", true, false, false, SnapshotPrefsStore::Mode::MemoryOnly, 0,
         "Progress is not saved: this browser does not let the game keep data."},
        {"damaged, and the move aside fails", damaged, false, true, false, SnapshotPrefsStore::Mode::MemoryOnly, 0,
         "Progress is not saved: the save cannot be read."},
        {"from a newer version", newer, false, false, false, SnapshotPrefsStore::Mode::ReadOnly, 7,
         "Progress is not saved: the save comes from a newer version of the game."},
        {"played on in another tab", R"({"fizzwright_prefs": 1, "values": [{"key": "money", "type": "int", "value": 3},
            {"key": "bad", "type": "int", "value": "x"}]})", false, false, true, SnapshotPrefsStore::Mode::ReadOnly, 3,
         "Progress is not saved: the game is open in another tab."},
        {"not yet saved, but open in another tab", "", false, false, true, SnapshotPrefsStore::Mode::ReadOnly, 0,
         "Progress is not saved: the game is open in another tab."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole fake, so slots, switches and the write counter all start fresh. The
        // store of the previous row has already been destroyed at the end of its loop pass.
        slots = MapSlots{};
        // An empty text stands for a slot that doesn't exist, which is not the same as a slot
        // holding an empty string.
        if (!c.snapshot.empty()) slots.slots[SnapshotPrefsStore::kSnapshotName] = c.snapshot;
        slots.readFails = c.readFails;
        slots.writeFails = c.writeFails;
        auto store = std::make_unique<SnapshotPrefsStore>(slots, console, c.heldElsewhere);
        EXPECT_EQ(store->mode(), c.mode);
        EXPECT_EQ(store->GetInt("money"), c.money);
        EXPECT_EQ(store->SavingNotice(), c.notice);
        // Writes are allowed again before the commit, so a store that tried one would succeed and
        // be counted. The store's own mode has to hold it back, not the failing storage.
        slots.writeFails = false;
        store->SetInt("money", 100);
        store->Commit();
        // Zero covers every slot. In the row with another tab, even the bad entry may not be set
        // aside, because that too would be a write.
        EXPECT_EQ(slots.writes, 0);
        if (!c.snapshot.empty()) {
            EXPECT_EQ(slots.slots[SnapshotPrefsStore::kSnapshotName], c.snapshot);
        }
    }
}

}  // namespace
}  // namespace fizz
