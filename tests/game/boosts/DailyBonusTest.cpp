// The daily bonus on a fixed clock: which scene starts offer the panel (a first launch, the same
// day, a new day, the 5th of two months, a finished track, damaged saved days and a clock before
// 1970), the days' colours, the delayed opening, the seventh day's gift and claims while shrinking.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/boosts/DailyBonus.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Whole multiples of 86400, so the days begin exactly at midnight UTC and adding kDay moves to the
// next date.
constexpr int64_t kJan5 = 1767571200;   // 2026-01-05 00:00 UTC
constexpr int64_t kMar5 = 1772668800;   // 2026-03-05 00:00 UTC
constexpr int64_t kJan6 = kJan5 + 86400;
constexpr int64_t kDay = 86400;
// The first two repeat the colours BonusScene gives the behaviour. The third is what an Image
// shows when the scene sets no colour, so it marks the days left untouched.
const glm::vec4 kTaken{0, 1, 0, 1}, kBeingTaken{1, 1, 0, 1}, kScene{1, 1, 1, 1};

// nlohmann reads a braced list of pairs that start with a string as an object and other lists as
// arrays, so the extra braces around single elements are what make them arrays. The DailyBonus
// sits on an object outside the panel, so it can run while the panel is inactive.
json BonusScene() {
    json days = json::array(), images = json::array();
    // The images are listed in day order, so position i in dayTakenImage is the object "day" + i
    // that Colour looks up.
    for (int i = 0; i < 7; ++i) {
        days.push_back({{"id", "day" + std::to_string(i)}, {"behaviours", {{{"type", "Image"}}}}});
        images.push_back("@day" + std::to_string(i) + "/Image");
    }
    // The scene starts with the closed gift showing, so the open one appears only if the code
    // swaps them.
    days.push_back({{"id", "giftOpen"}, {"active", false}});
    days.push_back({{"id", "giftClosed"}});
    // Claims go through a scene binding, so Claim also covers the operation's registration by
    // RegisterGameTypes.
    days.push_back({{"id", "claim"},
                    {"behaviours",
                     {{{"type", "Button"}, {"fields", {{"onClick", {{{"target", "@bonus/DailyBonus"}, {"call", "ClaimBonus"}}}}}}}}}});
    return {{"objects",
             {{{"id", "panel"}, {"active", false}, {"children", days}},
              {{"id", "bonus"},
               {"behaviours",
                {{{"type", "DailyBonus"},
                  {"fields",
                   {{"dailyBonusPanel", "@panel"},
                    {"taken", {0, 1, 0, 1}},
                    {"beingTaken", {1, 1, 0, 1}},
                    {"dayTakenImage", images},
                    {"giftImageOpen", "@giftOpen"},
                    {"giftImageClose", "@giftClosed"}}}}}}}}}};
}

// The store and the clock outlive each Runtime, which is how one test plays several launches in a
// row.
class DailyBonusTest : public ::testing::Test {
protected:
    // A scene start at `now`, on the store as the earlier starts left it.
    void Launch(int64_t now) {
        // The old Runtime is dropped before the clock moves, so it never runs at the new time. The
        // clock is set before the load because the scene start reads it.
        rt.reset();
        clock->Set(now);
        RuntimeOptions options;
        options.prefs = prefs;
        options.clock = clock;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, BonusScene(), "bonus", 1));
    }
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    bool PanelShown() { return Obj("panel")->activeSelf(); }
    glm::vec4 Colour(int day) { return Obj("day" + std::to_string(day))->GetComponent<Image>()->color; }
    // Whether the panel is up two seconds (and a frame) after the start.
    bool OpensAfterTwoSeconds() {
        // At 60 frames a second, 119 frames are 1.98 s and two more make 2.02 s, so the opening is
        // pinned to the two-second mark. A panel that is up too early gives false, just like one
        // that never opens.
        test::RunFrames(*rt, 119);
        if (PanelShown()) return false;  // not before
        test::RunFrames(*rt, 2);
        return PanelShown();
    }
    // The result of the press is dropped; tests read the stored count to see whether a claim was
    // made.
    void Claim() { Obj("claim")->GetComponent<Button>()->Press(); }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Runtime> rt;
};

TEST_F(DailyBonusTest, WhichSceneStartsOfferThePanel) {
    // A key that was never written is a case of its own, distinct from a stored 0.
    struct Stored {
        bool has;
        PrefsValue value;
    };
    // saveDay holds the day of the month alone: with 5 stored, 5 March counts as the same day and
    // offers nothing, while 6 January does. A finished track still moves saveDay from 4 to 5
    // without opening. A clock before 1970 leaves both values as they were.
    struct Case {
        const char* name;
        Stored saveDay, daily;
        int64_t now;
        bool opens;
        int dailyAfter, saveDayAfter;
    } cases[] = {
        {"first launch", {false, 0}, {false, 0}, kJan5, true, 0, 5},
        {"same day", {true, 5}, {true, 2}, kJan5 + 3600, false, 2, 5},
        {"new day", {true, 5}, {true, 2}, kJan6, true, 2, 6},
        {"the 5th of another month", {true, 5}, {true, 2}, kMar5, false, 2, 5},
        {"track finished", {true, 4}, {true, 7}, kJan5, false, 7, 5},
        {"saveDay no day", {true, 77}, {true, 1}, kJan5, true, 1, 5},
        {"saveDay a text", {true, std::string("x")}, {true, 1}, kJan5, true, 1, 5},
        {"daily negative", {true, 4}, {true, -3}, kJan5, true, 0, 5},
        {"daily a text", {true, 4}, {true, std::string("three")}, kJan5, true, 0, 5},
        {"daily past the end", {true, 4}, {true, 1000}, kJan5, false, 1000, 5},
        {"clock before 1970", {true, 4}, {true, 2}, -10 * kDay, false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs = std::make_shared<MemoryPrefsStore>();
        // Writes each value with the type it has in the table, so a text really is stored where
        // the game expects a number.
        auto store = [&](const char* key, const Stored& s) {
            if (!s.has) return;
            if (const auto* n = std::get_if<int32_t>(&s.value)) prefs->SetInt(key, *n);
            if (const auto* t = std::get_if<std::string>(&s.value)) prefs->SetString(key, *t);
        };
        store("saveDay", c.saveDay);
        store("daily", c.daily);
        Launch(c.now);
        // Goes first because it runs the frames; the checks below read the state two seconds into
        // the scene.
        EXPECT_EQ(OpensAfterTwoSeconds(), c.opens);
        EXPECT_EQ(prefs->GetInt("saveDay"), c.saveDayAfter);
        // A damaged count is left as stored until a claim or an offer writes over it.
        EXPECT_EQ(prefs->GetNumber("daily").value_or(0), c.dailyAfter);
        test::RunFrames(*rt, 600);
        EXPECT_EQ(PanelShown(), c.opens);  // offered once, never again on its own
    }
}

TEST_F(DailyBonusTest, ClaimedDaysShowOneColourTodayAnotherAndLaterDaysTheirOwn) {
    // The stored day differs from the 5th, so the launch counts as a new day and the panel is
    // offered.
    prefs->SetInt("saveDay", 4);
    prefs->SetInt("daily", 3);
    Launch(kJan5);
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        // With three days claimed, 0 to 2 are taken, 3 is today's and 4 to 6 keep the scene's
        // colour. The check comes before the panel opens, so the colours must be set at the start.
        EXPECT_EQ(Colour(day), day < 3 ? kTaken : (day == 3 ? kBeingTaken : kScene));
    }
    ASSERT_TRUE(OpensAfterTwoSeconds());
    EXPECT_TRUE(Obj("giftClosed")->activeSelf());
    EXPECT_FALSE(Obj("giftOpen")->activeSelf());
}

TEST_F(DailyBonusTest, TheSeventhClaimOpensTheGiftAndEndsTheTrack) {
    prefs->SetInt("saveDay", 4);
    // Six days are claimed, so the one on offer is the seventh, and the gift already shows open
    // before the claim.
    prefs->SetInt("daily", 6);
    Launch(kJan5);
    ASSERT_TRUE(OpensAfterTwoSeconds());
    EXPECT_TRUE(Obj("giftOpen")->activeSelf());
    EXPECT_FALSE(Obj("giftClosed")->activeSelf());
    Claim();
    // The count is stored at once; the panel closes later.
    EXPECT_EQ(prefs->GetInt("daily"), 7);
    // 89 frames are 1.48 s and 91 are 1.52 s, which puts the end of the shrinking at one and a
    // half seconds.
    test::RunFrames(*rt, 89);
    EXPECT_TRUE(PanelShown());  // still shrinking
    test::RunFrames(*rt, 2);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Obj("panel")->transform().localScale(), glm::vec3(0.0f));
    // A new day, but with seven claimed there is nothing left to offer.
    Launch(kJan6);
    EXPECT_FALSE(OpensAfterTwoSeconds());
}

TEST_F(DailyBonusTest, EachTapWhileThePanelShrinksClaimsTheNextDayUpToTheSeventh) {
    prefs->SetInt("saveDay", 4);
    prefs->SetInt("daily", 4);
    Launch(kJan5);
    ASSERT_TRUE(OpensAfterTwoSeconds());
    // No frame runs between the four claims, so each comes while the panel is still up: the count
    // goes from 4 to 5, 6 and 7, then stays there.
    Claim();
    Claim();
    EXPECT_EQ(prefs->GetInt("daily"), 6);
    Claim();
    Claim();  // the track is full: nothing more
    EXPECT_EQ(prefs->GetInt("daily"), 7);
    // 100 frames are 1.67 s, past the shrinking time, so the repeated taps do not keep the panel
    // open.
    test::RunFrames(*rt, 100);
    EXPECT_FALSE(PanelShown());
}

TEST_F(DailyBonusTest, ADayOfferedAndNotClaimedComesBackOnTheNextNewDayOnly) {
    Launch(kJan5);
    ASSERT_TRUE(OpensAfterTwoSeconds());
    // The first launch saved the 5th when it made the offer, claimed or not, so two hours later
    // there is no second one.
    Launch(kJan5 + 7200);
    EXPECT_FALSE(OpensAfterTwoSeconds());
    Launch(kJan6);
    ASSERT_TRUE(OpensAfterTwoSeconds());
    // Nothing was claimed, so the first day is still the one on offer.
    EXPECT_EQ(Colour(0), kBeingTaken);
}

}  // namespace
}  // namespace fizz
