// The typed reads, writes, has-key and delete-key every prefs store shares, run on the in-memory
// store (a table any other store can be run through by adding its factory).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace fizz {
namespace {

// None of the three defaults is zero or empty, and no row of the table writes 7, 2.5 or "default".
// A read that falls back to its default therefore can't be mistaken for a stored value, nor for
// the zero or empty text a store might give by itself.
constexpr int32_t kIntDefault = 7;
constexpr float kFloatDefault = 2.5f;
const std::string kStringDefault = "default";

// One row: the writes run on a fresh store, then the one key is read through all three typed
// getters. A getter whose type doesn't match the stored value is expected to give its default, so
// a row with has set to true still carries defaults in the other two fields.
struct Case {
    std::string name;
    std::function<void(PrefsStore&)> write;
    std::string key;  // read after the writes
    bool has;
    int32_t asInt;
    float asFloat;
    std::string asString;
};

// The rows are built anew on each call. The long text is captured by value because the lambda runs
// after this function has returned; the two limits need no capture, being integer constants known
// at compile time.
std::vector<Case> Cases() {
    const int32_t imax = std::numeric_limits<int32_t>::max(), imin = std::numeric_limits<int32_t>::min();
    const std::string longText(10000, 'x');
    return {
        {"absent: every read gives its default", [](PrefsStore&) {}, "Level1", false, kIntDefault,
         kFloatDefault, kStringDefault},
        {"an integer reads only as an integer", [](PrefsStore& s) { s.SetInt("Level1", 12); }, "Level1", true,
         12, kFloatDefault, kStringDefault},
        {"integer limits", [](PrefsStore& s) { s.SetInt("max", imax); }, "max", true, imax, kFloatDefault,
         kStringDefault},
        {"integer limits (lowest)", [](PrefsStore& s) { s.SetInt("min", imin); }, "min", true, imin,
         kFloatDefault, kStringDefault},
        {"a float reads only as a float, bit for bit", [](PrefsStore& s) { s.SetFloat("MoneyReal1", 0.1f); },
         "MoneyReal1", true, kIntDefault, 0.1f, kStringDefault},
        {"a large float", [](PrefsStore& s) { s.SetFloat("big", 3.4e38f); }, "big", true, kIntDefault,
         3.4e38f, kStringDefault},
        {"a string reads only as a string", [](PrefsStore& s) { s.SetString("SoundCase", "On"); },
         "SoundCase", true, kIntDefault, kFloatDefault, "On"},
        {"an empty string is a value, not an absence", [](PrefsStore& s) { s.SetString("e", ""); }, "e", true,
         kIntDefault, kFloatDefault, ""},
        {"text of any kind is kept as it is",
         [](PrefsStore& s) { s.SetString("q", "it's \"x\"; DROP TABLE prefs; -- \xc3\xa9\xe2\x82\xac"); },
         "q", true, kIntDefault, kFloatDefault, "it's \"x\"; DROP TABLE prefs; -- \xc3\xa9\xe2\x82\xac"},
        {"a long string", [longText](PrefsStore& s) { s.SetString("long", longText); }, "long", true,
         kIntDefault, kFloatDefault, longText},
        {"the last write wins, whatever its type",
         [](PrefsStore& s) {
             // All three writes go to one key and only the last may remain: GetInt must give its
             // default 7 rather than the earlier 1, and GetFloat 2.5 rather than 1.5.
             s.SetInt("k", 1);
             s.SetFloat("k", 1.5f);
             s.SetString("k", "two");
         },
         "k", true, kIntDefault, kFloatDefault, "two"},
        {"a deleted key is absent",
         [](PrefsStore& s) {
             // After the delete all three reads must give their defaults; GetInt returning 3 would
             // mean the old value was still reachable.
             s.SetInt("gone", 3);
             s.DeleteKey("gone");
         },
         "gone", false, kIntDefault, kFloatDefault, kStringDefault},
        {"deleting an absent key changes nothing else",
         [](PrefsStore& s) {
             s.SetInt("kept", 4);
             s.DeleteKey("never");
         },
         "kept", true, 4, kFloatDefault, kStringDefault},
        {"a key written again after its delete",
         [](PrefsStore& s) {
             // The values before and after the delete differ, so reading 2 proves the second write
             // took effect and the old 1 did not come back.
             s.SetInt("back", 1);
             s.DeleteKey("back");
             s.SetInt("back", 2);
         },
         "back", true, 2, kFloatDefault, kStringDefault},
        {"keys differ by case", [](PrefsStore& s) { s.SetInt("level", 9); }, "Level", false, kIntDefault,
         kFloatDefault, kStringDefault},
        {"scene-numbered keys are separate keys",
         [](PrefsStore& s) {
             // The first key is a prefix of the second. Reading it must give 3, so a store that
             // matched keys by prefix, or cut them short, would fail here.
             s.SetInt("TutorialProgress1", 3);
             s.SetInt("TutorialProgress12", 5);
         },
         "TutorialProgress1", true, 3, kFloatDefault, kStringDefault},
        {"the empty key is a key", [](PrefsStore& s) { s.SetInt("", 6); }, "", true, 6, kFloatDefault,
         kStringDefault},
    };
}

using StoreFactory = std::function<std::unique_ptr<PrefsStore>()>;

// Every row gets a store of its own from the factory, so rows can't affect each other and their
// order is free. For a durable store the factory would have to supply an empty one each time.
void RunTable(const std::string& storeName, const StoreFactory& make) {
    for (const Case& c : Cases()) {
        // Names the store and the row in any failure below, as the checks themselves are the same
        // for all rows.
        SCOPED_TRACE(storeName + ": " + c.name);
        auto store = make();
        c.write(*store);
        // Read twice, committing between: a read never creates the key or changes the value.
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass sees values that were only set, the second sees them after a commit;
            // both must agree. Floats are compared for exact equality on purpose, with no
            // tolerance.
            EXPECT_EQ(store->HasKey(c.key), c.has);
            EXPECT_EQ(store->GetInt(c.key, kIntDefault), c.asInt);
            EXPECT_EQ(store->GetFloat(c.key, kFloatDefault), c.asFloat);
            EXPECT_EQ(store->GetString(c.key, kStringDefault), c.asString);
            store->Commit();
        }
    }
}

TEST(PrefsStore, TypedReadsWritesAndDeletes) {
    RunTable("memory", [] { return std::make_unique<MemoryPrefsStore>(); });
}

TEST(PrefsStore, ReadsWithoutANamedDefaultGiveZeroAndEmpty) {
    MemoryPrefsStore store;
    // The key exists but holds text, so the GetInt below covers a type mismatch, while the other
    // two reads cover a missing key. The final size of 1 shows that no read added an entry.
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("s"), 0);
    EXPECT_EQ(store.GetFloat("absent"), 0.0f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.Values().size(), 1u);
}

}  // namespace
}  // namespace fizz
