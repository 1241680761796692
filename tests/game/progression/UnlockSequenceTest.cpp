// The unlock sequences: each of the six on its own event and key, two objects receiving three
// events, the restore of the two that restore, the shared counter, damaged counters, and the
// developer key.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/progression/UnlockHandlersBaseClass.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Drives the six unlock sequences through one shared set of tests, with kKinds telling them apart
// by type name, saved key and event. SequenceScene builds a scene around one kind, Start loads it
// on the fixture's prefs, Raise fires the kind's event, and Available reports which objects are
// now active. The prefs outlive the runtime, so calling Start again on the same store acts like
// coming back to a saved game. A test that needs a clean save must replace prefs before Start.
struct Kind {
    const char* type;
    // Without the scene number: the saved key is this text plus the number, such as
    // "MapButtonUnlock1" in scene 1.
    const char* key;
    // A pointer to the EventManager method that raises the event, so that one test body can fire
    // any of the six.
    void (EventManager::*raise)();
    bool offersUnlockers;  // the steps offer unlockers (boxes here) rather than activate objects
};

// The order matters, because tests pick entries by index: 1 is the customer stands, 4 the rooms
// and 5 the workers.
const Kind kKinds[] = {
    {"CokeTableUnlocker", "CokeTableUnlocker", &EventManager::CokeTableUnlocked, true},
    {"CustomerUnlockHandler", "CustomerStandUnlockCount", &EventManager::UnlockCustomerStand, false},
    {"FriesTableUnlocker", "FriesTableUnlocker", &EventManager::UnlockFriesTable, true},
    {"MapButtonUnlocker", "MapButtonUnlock", &EventManager::MapButtonUnlocked, false},
    {"RoomUnlockerHandler", "RoomUnlockerCount", &EventManager::UnlockBurgerTable, true},
    {"WorkerUnlockerHandler", "WorkerUnlockerCount", &EventManager::UnlockWorker, true},
};

// Sequence "seq" of `type` over "first" and "second"; a second sequence "other" of the same type
// over "third" and "fourth" when `twoSequences`.
json SequenceScene(const Kind& kind, bool twoSequences = false) {
    json objects = {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
                    {{"id", "handler"}, {"behaviours", {{{"type", "UnlockerHandler"}}}}}};
    auto item = [&](const std::string& id) {
        // Starts inactive, so becoming active is the visible sign of a step.
        if (!kind.offersUnlockers) return json{{"id", id}, {"active", false}};
        // A box is not marked inactive here, yet the tests expect it hidden after the first frame;
        // hiding it is left to the game code. Its own state is saved under "Seq" plus the id, such
        // as "Seqfirst".
        return json{{"id", id}, {"behaviours", {{{"type", "BoxUnlocker"}, {"fields", {{"prefKey", "Seq" + id}}}}}}};
    };
    auto sequence = [&](const std::string& id, const std::string& a, const std::string& b) {
        objects.push_back(item(a));
        objects.push_back(item(b));
        objects.push_back({{"id", id},
                           {"behaviours", {{{"type", kind.type}, {"fields", {{"indexesOfUnlockers", {"@" + a, "@" + b}}}}}}}});
    };
    sequence("seq", "first", "second");
    if (twoSequences) sequence("other", "third", "fourth");
    return {{"objects", objects}};
}

class SequenceTest : public ::testing::Test {
protected:
    void Start(const Kind& kind, int sceneNumber = 1, bool twoSequences = false) {
        // Destroys the old runtime before the new one is built, so two never exist side by side
        // while the tests reach the bus through the static EventManager::Instance().
        rt.reset();
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        options.prefs = prefs;
        options.developerMode = developerMode;
        rt = std::make_unique<Runtime>(options);
        // Attached before the scene loads, so that messages written while saved counts are
        // restored are captured.
        rt->console().AddSink(console);
        ASSERT_TRUE(test::LoadScene(*rt, SequenceScene(kind, twoSequences), "sequences", sceneNumber));
        rt->Frame(test::kFrameStep);
    }
    bool Shown(const std::string& id) { return rt->activeScene()->FindByFileId(id)->activeSelf(); }
    // What the player can see of the listed objects: "first second" and so on.
    std::string Available(std::initializer_list<const char*> ids = {"first", "second"}) {
        std::string s;
        for (const char* id : ids)
            if (Shown(id)) s += std::string(s.empty() ? "" : " ") + id;
        return s;
    }
    // Needs a started scene, since it calls the method on the current EventManager instance.
    void Raise(const Kind& kind) { (EventManager::Instance()->*kind.raise)(); }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console;
    // Read when Start builds the options; changing it later has no effect on a running scene.
    bool developerMode = true;
    std::unique_ptr<Runtime> rt;
};

TEST_F(SequenceTest, EachSequenceStepsOnItsOwnEventAndCountsPastItsList) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.type);
        prefs = std::make_shared<MemoryPrefsStore>();
        Start(kind);
        const std::string key = std::string(kind.key) + "1";
        EXPECT_EQ(Available(), "");
        // Every other sequence's event leaves this one alone.
        for (const Kind& other : kKinds)
            if (other.raise != kind.raise) Raise(other);
        // Absent, not 0: another sequence's event must not even write this key.
        EXPECT_FALSE(prefs->HasKey(key));
        Raise(kind);
        EXPECT_EQ(Available(), "first");
        EXPECT_EQ(prefs->GetInt(key, -1), 1);
        if (kind.offersUnlockers) {
            // Offering a box stores 0 under its own key. The fallback of -9 tells that 0 from a
            // key that was never written.
            EXPECT_EQ(prefs->GetInt("Seqfirst", -9), 0);
        }
        Raise(kind);
        // The third event goes past the list of two: no further object appears, but the count
        // still rises to 3.
        Raise(kind);
        EXPECT_EQ(Available(), "first second");
        EXPECT_EQ(prefs->GetInt(key, -1), 3);
    }
}

TEST_F(SequenceTest, TheStandsAndTheMapButtonComeBackFromTheirCountWhenCreated) {
    struct Case {
        int saved;
        const char* available;
        const char* consoleLine;  // empty: none
    };
    // A count beyond the list restores the whole list, as 5 does with two objects. A negative one
    // restores nothing, and the two damaged values must also leave a message.
    const Case cases[] = {{0, "", ""},
                          {1, "first", ""},
                          {2, "first second", ""},
                          {5, "first second", ""},
                          {-4, "", "the saved count -4 is negative"},
                          {2147483647, "first second", "is beyond 1000000"}};
    for (const Kind& kind : kKinds) {
        // The other four kinds do not rebuild their objects from the count, so this test leaves
        // them out.
        if (kind.offersUnlockers) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << kind.type << " " << c.saved);
            prefs = std::make_shared<MemoryPrefsStore>();
            prefs->SetInt(std::string(kind.key) + "1", c.saved);
            Start(kind);
            // No event is raised in this test, so whatever is available came from the saved count
            // alone.
            EXPECT_EQ(Available(), c.available);
            if (*c.consoleLine) {
                EXPECT_TRUE(console->Contains(c.consoleLine));
            } else {
                // A valid count must load without a single line on the console.
                EXPECT_TRUE(console->lines.empty());
            }
        }
    }
}

TEST_F(SequenceTest, ADamagedCountStepsWithoutOverflowOrSkippingTheList) {
    const Kind& stands = kKinds[1];
    struct Case {
        int saved, stored;
        const char* available;
    };
    // From -4 the step counts as the first one and stores 1. From 2147483647, where adding one
    // would overflow an int, the count is held at 1000000, and a count already at that limit stays
    // there.
    for (const Case& c : {Case{-4, 1, "first"}, Case{2147483647, 1000000, "first second"},
                          Case{1000000, 1000000, "first second"}}) {
        SCOPED_TRACE(c.saved);
        prefs = std::make_shared<MemoryPrefsStore>();
        prefs->SetInt("CustomerStandUnlockCount1", c.saved);
        Start(stands);
        Raise(stands);
        EXPECT_EQ(Available(), c.available);
        EXPECT_EQ(prefs->GetInt("CustomerStandUnlockCount1", 0), c.stored);
    }
}

TEST_F(SequenceTest, TwoSequencesWithOneKeyAdvanceOneSharedCount) {
    const Kind& stands = kKinds[1];
    Start(stands, 1, true);
    Raise(stands);
    // The first reads 0 and takes its first object, the second reads 1 and takes its second.
    EXPECT_EQ(Available({"first", "second", "third", "fourth"}), "first fourth");
    // One event moved the count by two, one for each sequence, so "second" and "third" were passed
    // over.
    EXPECT_EQ(prefs->GetInt("CustomerStandUnlockCount1", 0), 2);
}

TEST_F(SequenceTest, EachRestaurantCountsOnItsOwn) {
    const Kind& workers = kKinds[5];
    Start(workers, 1);
    Raise(workers);
    Raise(workers);
    prefs->DeleteKey("Seqfirst");  // the unlockers' own keys are game-wide; these are not under test
    prefs->DeleteKey("Seqsecond");
    // The same prefs with another scene number: the count of 2 from the first restaurant is still
    // stored but must not be used here.
    Start(workers, 2);
    Raise(workers);
    EXPECT_EQ(Available(), "first");
    EXPECT_EQ(prefs->GetInt("WorkerUnlockerCount1", 0), 2);
    EXPECT_EQ(prefs->GetInt("WorkerUnlockerCount2", 0), 1);
}

TEST_F(SequenceTest, ADisabledSequenceMissesTheEventsMeanwhile) {
    const Kind& rooms = kKinds[4];
    Start(rooms);
    // Inactive while the event is raised, so the sequence must neither step nor catch up once it
    // is active again.
    rt->activeScene()->FindByFileId("seq")->SetActive(false);
    Raise(rooms);
    rt->activeScene()->FindByFileId("seq")->SetActive(true);
    EXPECT_FALSE(prefs->HasKey("RoomUnlockerCount1"));
    Raise(rooms);
    // The missed event cost nothing: the next one still gives the first object.
    EXPECT_EQ(Available(), "first");
}

TEST_F(SequenceTest, KeyAOffersTheNextWorkerInDeveloperModeOnly) {
    const Kind& workers = kKinds[5];
    for (bool developer : {true, false}) {
        SCOPED_TRACE(developer ? "developer mode" : "player's run");
        prefs = std::make_shared<MemoryPrefsStore>();
        // Has to be set before Start, which copies it into the runtime options.
        developerMode = developer;
        Start(workers);
        // The key is held for one frame and then released for one, so a single press must count as
        // a single step.
        rt->input().FeedKey(Key::A, true);
        rt->Frame(test::kFrameStep);
        rt->input().FeedKey(Key::A, false);
        rt->Frame(test::kFrameStep);
        EXPECT_EQ(Available(), developer ? "first" : "");
        // In a player's run the key must leave the saved count alone as well as the screen.
        EXPECT_EQ(prefs->GetInt("WorkerUnlockerCount1", 0), developer ? 1 : 0);
    }
}

}  // namespace
}  // namespace fizz
