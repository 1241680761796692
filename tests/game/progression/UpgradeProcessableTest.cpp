// The upgrade track: first load and its six keys, the level-up sequence with its factors, rows,
// stars and callbacks, the profit and speed upgrades, the star slider, and short designer arrays.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/progression/UpgradeProcessable.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Gives each test an empty scene with a number, a store that outlives the runtime, and one set of
// designer data. A track loads its values from the store when it is constructed, so tests prepare
// data and saved keys first and build the track afterwards. Building a second track with the same
// prefix in the same scene stands for the next run of the game.
class UpgradeTrack : public ::testing::Test {
protected:
    // A runtime whose active scene has the number `scene` (tracks append it to their keys).
    void StartScene(int scene) {
        // Only the runtime is replaced. The store stays, so tracks built after a scene change meet
        // the keys of the earlier scene as well.
        rt.reset();
        RuntimeOptions options;
        options.prefs = store;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(
            rt->LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "empty.json", nullptr, scene));
    }
    void SetUp() override {
        data.ContentName = "Burger";
        data.baseRevenueAmount = 50;
        data.basePirce = 100;
        data.baseWorkTime = 2.0f;
        data.baseCustomerWorkTime = 3.0f;
        data.MaxLevel = 15;
        data.TotalStarCount = 2;
        // Two star levels divide the track into three stretches, and the arrays below hold one
        // factor for each star count: 0, 1 and 2.
        data.StarPositions = {5, 10};
        data.priceMultiplierByStarCount = {1.1f, 1.2f, 1.3f};
        data.revenueMultiplierByStarCount = {1.1f, 1.2f, 1.3f};
        StartScene(2);
    }
    int KeysStartingWith(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the very start of the key, so this tests for a
        // prefix: "BurgerProcessorLevel2" counts for "BurgerProcessor", while a key with that text
        // further in does not.
        for (auto& [key, value] : store->Values()) n += key.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
    UpgradeData data;
};

TEST_F(UpgradeTrack, FirstLoadTakesTheBaseValuesAndWritesEveryKey) {
    UpgradeProcessable track("BurgerProcessor", {}, data);
    EXPECT_EQ(track.Level, 1);
    EXPECT_EQ(track.starCount, 0);
    EXPECT_EQ(track.revenueAmount, 50.0f);
    EXPECT_EQ(track.upgradePrice, 100.0f);
    EXPECT_EQ(track.workTime, 2.0f);
    EXPECT_EQ(track.customerTime, 3.0f);
    EXPECT_EQ(track.ContentName.get(), "Burger");
    EXPECT_EQ(track.totalStarCount, 2);
    EXPECT_EQ(store->GetInt("BurgerProcessorLevel2"), 1);
    // The default -1 tells a star count saved as 0 from a key that was never written.
    EXPECT_EQ(store->GetInt("BurgerProcessorStarCount2", -1), 0);
    EXPECT_EQ(store->GetFloat("BurgerProcessorMoneyUpgrade2"), 50.0f);
    EXPECT_EQ(store->GetFloat("BurgerProcessorUpgradePrice2"), 100.0f);
    EXPECT_EQ(store->GetFloat("BurgerProcessorWorkSpeed2"), 2.0f);
    EXPECT_EQ(store->GetFloat("BurgerProcessorcustomerTime2"), 3.0f);
    EXPECT_EQ(KeysStartingWith("BurgerProcessor"), 6);

    // Another prefix in the same scene, and the same prefix in another scene, have keys of their own.
    UpgradeProcessable coke("CokeProcessor", {}, data);
    StartScene(3);
    UpgradeProcessable burger3("BurgerProcessor", {}, data);
    // Six keys ending in 2 and six ending in 3; the scene number is what keeps the two tracks
    // apart.
    EXPECT_EQ(KeysStartingWith("BurgerProcessor"), 12);
    EXPECT_EQ(KeysStartingWith("CokeProcessor"), 6);
    EXPECT_TRUE(store->HasKey("CokeProcessorLevel2"));
    EXPECT_TRUE(store->HasKey("BurgerProcessorcustomerTime3"));
}

TEST_F(UpgradeTrack, LevelUpsApplyFactorsRowsAndStarsInOrder) {
    // The fields are the level to reach, then the multipliers for price, work time and revenue. A
    // multiplier of 0 means "leave this value alone" and does not set it to zero, so the row for
    // level 3 keeps the price.
    const std::vector<UpgradeSpesification> rows = {
        {3, 0.0f, 0.5f, 2.0f},  // level 3: revenue doubled after the factor, work time halved
        {4, 0.0f, 0.0f, 0.0f},  // all zero: changes nothing
    };
    UpgradeProcessable track("BurgerProcessor", rows, data);
    std::vector<std::string> calls;
    // This handler and the next one record what a listener sees at the moment of the call, which
    // fixes the order of the steps inside Upgrade().
    track.OnLevelChanged.Subscribe(Handler<>::Make(this, 1, [&] {
        calls.push_back("level " + std::to_string(track.Level) + " at price " +
                        std::to_string(static_cast<int>(track.upgradePrice)) + " stars " +
                        std::to_string(track.starCount));
    }));
    track.OnStarChanged.Subscribe(Handler<>::Make(this, 2, [&] {
        calls.push_back("star " + std::to_string(track.starCount) + " at price " +
                        std::to_string(static_cast<int>(track.upgradePrice)));
    }));

    struct Step {
        int level;
        float price, revenue, workTime;
        int stars;
    };
    // Level 5 still uses the factor of star count 0, then earns the star; level 6 uses index 1.
    const Step steps[] = {
        {2, 110, 55, 2.0f, 0},     {3, 121, 122, 1.0f, 0},    {4, 134, 135, 1.0f, 0},
        {5, 148, 149, 1.0f, 1},    {6, 178, 179, 1.0f, 1},    {7, 214, 215, 1.0f, 1},
        {8, 257, 258, 1.0f, 1},    {9, 309, 310, 1.0f, 1},    {10, 371, 372, 1.0f, 2},
        {11, 483, 484, 1.0f, 2},   {12, 628, 630, 1.0f, 2},   {13, 817, 819, 1.0f, 2},
        {14, 1063, 1065, 1.0f, 2}, {15, 1382, 1385, 1.0f, 2},
    };
    // Price and revenue are rounded up at every level, so the rounding carries on. Level 3: 110 x
    // 1.1 = 121 for the price; 55 x 1.1 = 60.5 becomes 61 for the revenue, and the row doubles it
    // to 122. Level 6: 148 x 1.2 = 177.6 becomes 178, and 149 x 1.2 = 178.8 becomes 179.
    for (const Step& s : steps) {
        track.Upgrade();
        EXPECT_EQ(track.Level, s.level);
        EXPECT_EQ(track.upgradePrice, s.price) << "level " << s.level;
        EXPECT_EQ(track.revenueAmount, s.revenue) << "level " << s.level;
        EXPECT_EQ(track.workTime, s.workTime) << "level " << s.level;
        EXPECT_EQ(track.starCount, s.stars) << "level " << s.level;
        // Checked inside the loop because every level-up has to save, not just the last one.
        EXPECT_EQ(store->GetFloat("BurgerProcessorUpgradePrice2"), s.price);
        EXPECT_EQ(track.isMaxed(), s.level == 15);
    }
    // The fourth level-up reaches level 5. Its level callback still sees the old price 134 and no
    // star; the star callback that follows sees the new price 148. A listener that needs the new
    // price therefore cannot read it in OnLevelChanged.
    EXPECT_EQ(calls[3], "level 5 at price 134 stars 0");
    EXPECT_EQ(calls[4], "star 1 at price 148");
    EXPECT_EQ(calls[5], "level 6 at price 148 stars 1");
    // Fourteen level-ups from 1 to 15, and a star each at levels 5 and 10.
    EXPECT_EQ(calls.size(), 14u + 2u);

    // The next run reads it all back.
    UpgradeProcessable reloaded("BurgerProcessor", rows, data);
    EXPECT_EQ(reloaded.Level, 15);
    EXPECT_EQ(reloaded.upgradePrice, 1382.0f);
    EXPECT_EQ(reloaded.revenueAmount, 1385.0f);
    EXPECT_EQ(reloaded.starCount, 2);
    // The rows belong to level-ups, not to loading: applying the level 3 row again here would
    // halve the time to 0.5.
    EXPECT_EQ(reloaded.workTime, 1.0f);

    // Nothing stops a level-up past the maximum; it is just no longer maxed.
    reloaded.Upgrade();
    // isMaxed() holds only at exactly MaxLevel, so level 16 does not count as maxed.
    EXPECT_FALSE(reloaded.isMaxed());
}

TEST_F(UpgradeTrack, CeilingIsTakenOfTheFloatProduct) {
    // Whether a product lands just above a whole number depends on the float factor: 100 x 1.1
    // rounds to exactly 110 and stays there, while 100 x 1.2 ends one step above 120 and is raised
    // to 121. Computing in double or rounding first would change prices.
    data.priceMultiplierByStarCount = {1.2f};
    data.revenueMultiplierByStarCount = {1.15f};
    // Without star levels the star count stays 0, so one factor per array is enough.
    data.StarPositions = {};
    UpgradeProcessable track("FriedProcessor", {}, data);
    track.Upgrade();
    EXPECT_EQ(track.upgradePrice, 121.0f);  // 100 x 1.2 is 120.0000076 in float
    EXPECT_EQ(track.revenueAmount, 58.0f);
    // A whole number is its own ceiling; only a fraction, however small, adds one.
    EXPECT_EQ(UpgradeProcessable::GetCeilingValue(120.0f), 120.0f);
    EXPECT_EQ(UpgradeProcessable::GetCeilingValueFloat(120.0000076f), 121.0f);
}

TEST_F(UpgradeTrack, LevelCallbacksRunBeforeTheFactorsAndMayChangeTheRevenue) {
    UpgradeProcessable track("BurgerProcessor", {}, data);
    track.OnLevelChanged.Subscribe(Handler<>::Make(this, 1, [&] { track.ProfitUpgrade(2.0f); }));
    track.Upgrade();
    EXPECT_EQ(track.revenueAmount, 110.0f);  // ceiling(100 x 1.1), not 2 x ceiling(50 x 1.1)

    data.StarPositions = {2, 2};  // listed twice: two stars, two calls
    // A prefix of its own lets this track begin at level 1 with base values; "BurgerProcessor" has
    // already saved level 2.
    UpgradeProcessable twice("CokeProcessor", {}, data);
    int starCalls = 0;
    twice.OnStarChanged.Subscribe(Handler<>::Make(this, 2, [&] { ++starCalls; }));
    twice.Upgrade();
    // Level 2 matches both entries of the list, and each match earns a star and makes its own
    // call.
    EXPECT_EQ(twice.starCount, 2);
    EXPECT_EQ(starCalls, 2);
}

TEST_F(UpgradeTrack, ProfitAndSpeedUpgrades) {
    struct Case {
        bool profit;
        float multiplier;
        float revenue, workTime;
    };
    // The profit multiplier loses its fraction: 1.5 counts as 1 and leaves 50, 2.9 counts as 2 and
    // gives 100. The speed multiplier has no influence at all, so 3 and even 0 turn 2.0 into 1.0.
    const Case cases[] = {
        {true, 2.0f, 100.0f, 2.0f}, {true, 1.5f, 50.0f, 2.0f},   // only the whole part counts
        {true, 2.9f, 100.0f, 2.0f}, {false, 3.0f, 50.0f, 1.0f},  // always halves
        {false, 0.0f, 50.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Without these keys the new track takes the base values again; otherwise it would load
        // what the previous case saved.
        store->DeleteKey("BurgerProcessorMoneyUpgrade2");
        store->DeleteKey("BurgerProcessorWorkSpeed2");
        UpgradeProcessable track("BurgerProcessor", {}, data);
        // Must come after the constructor, which writes both keys itself. Both are compared below
        // in every case, so each kind of upgrade has to save revenue and work time alike.
        store->SetFloat("BurgerProcessorMoneyUpgrade2", -1.0f);  // shows that the upgrade saves
        store->SetFloat("BurgerProcessorWorkSpeed2", -1.0f);
        if (c.profit)
            track.ProfitUpgrade(c.multiplier);
        else
            track.SpeedUpgrade(c.multiplier);
        EXPECT_EQ(track.revenueAmount, c.revenue) << c.multiplier;
        EXPECT_EQ(track.workTime, c.workTime) << c.multiplier;
        EXPECT_EQ(store->GetFloat("BurgerProcessorMoneyUpgrade2"), c.revenue);
        EXPECT_EQ(store->GetFloat("BurgerProcessorWorkSpeed2"), c.workTime);
    }
}

TEST_F(UpgradeTrack, SliderShowsProgressTowardTheNextStar) {
    struct Case {
        int level;
        float fill;
    };
    // With stars at 5 and 10 the fill is the share of the current stretch: level 3 gives 3 / 5 =
    // 0.6, level 7 gives (7 - 5) / (10 - 5) = 0.4. A level that has just earned a star starts at
    // 0, and so does level 1. Past the last star it stays 0 until the maximum level 15 shows a
    // full bar.
    const Case cases[] = {{1, 0.0f}, {3, 0.6f},  {4, 0.8f},  {5, 0.0f},
                          {7, 0.4f}, {10, 0.0f}, {12, 0.0f}, {15, 1.0f}};
    for (const Case& c : cases) {
        store->SetInt("BurgerProcessorLevel2", c.level);
        UpgradeProcessable track("BurgerProcessor", {}, data);
        EXPECT_FLOAT_EQ(track.SliderFillAmount(), c.fill) << "level " << c.level;
    }
    // The store still holds level 15 from the last case, so a track without star levels shows 0
    // even at its maximum.
    data.StarPositions = {};
    UpgradeProcessable none("BurgerProcessor", {}, data);
    EXPECT_EQ(none.SliderFillAmount(), 0.0f);
}

TEST_F(UpgradeTrack, ShortFactorArraysUseTheirLastEntryAndSaySo) {
    auto sink = std::make_shared<CaptureSink>();
    rt->console().AddSink(sink);
    // The star at level 2 makes the second level-up ask for index 1, which neither array has.
    data.StarPositions = {2};
    data.priceMultiplierByStarCount = {2.0f};
    data.revenueMultiplierByStarCount = {};
    UpgradeProcessable track("BurgerProcessor", {}, data);
    track.Upgrade();  // star count 0: the price factor exists, the revenue factor does not
    EXPECT_EQ(track.upgradePrice, 200.0f);
    // An empty array has no last entry to fall back on, so the revenue stays at 50 as if the
    // factor were 1.
    EXPECT_EQ(track.revenueAmount, 50.0f);
    track.Upgrade();  // star count 1: past the price array too
    // 200 x 2: the only price factor is used once more for star count 1.
    EXPECT_EQ(track.upgradePrice, 400.0f);
    EXPECT_TRUE(sink->Contains("Upgrade track BurgerProcessor"));
}

// A damaged or edited save: each value is kept within its range with one console line, so no
// purchase overflows, pays the player or leaves a station waiting for a not-a-number time.
TEST_F(UpgradeTrack, SavedValuesOutOfRangeReadAsTheNearestSaneValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    struct Row {
        const char* key;
        PrefsValue saved;
        float expected;
        // An empty text means the saved value is fine and nothing may be printed.
        const char* line;
    };
    // The limits are 1 to MaxLevel for the level, 0 to TotalStarCount for the stars, 0 to 1e18 for
    // the amounts and 0 to 3600 for the times. A number outside goes to the nearer limit.
    // Not-a-number has no nearer limit, so it becomes the base value from the data: 100, 50, 2 or
    // 3.
    const Row rows[] = {
        {"Level2", int32_t{INT32_MAX}, 15, "BurgerProcessorLevel2 = 2147483647 is out of range; using 15"},
        {"Level2", int32_t{0}, 1, "using 1"},
        {"Level2", int32_t{7}, 7, ""},
        {"StarCount2", int32_t{-3}, 0, "BurgerProcessorStarCount2 = -3 is out of range; using 0"},
        {"StarCount2", int32_t{INT32_MAX}, 2, "using 2"},
        {"UpgradePrice2", -500.0f, 0.0f, "BurgerProcessorUpgradePrice2 = -500 is out of range; using 0"},
        {"UpgradePrice2", nan, 100.0f, "BurgerProcessorUpgradePrice2 = nan is out of range; using 100"},
        {"UpgradePrice2", inf, 1e18f, "using 1e+18"},
        {"MoneyUpgrade2", 3.0e19f, 1e18f, "BurgerProcessorMoneyUpgrade2 = 3e+19 is out of range"},
        {"MoneyUpgrade2", nan, 50.0f, "using 50"},
        {"MoneyUpgrade2", -1.0f, 0.0f, "using 0"},
        {"WorkSpeed2", nan, 2.0f, "BurgerProcessorWorkSpeed2 = nan is out of range; using 2"},
        {"WorkSpeed2", -4.0f, 0.0f, "using 0"},
        {"WorkSpeed2", 1.0e30f, 3600.0f, "using 3600"},
        {"customerTime2", nan, 3.0f, "BurgerProcessorcustomerTime2 = nan is out of range; using 3"},
        {"customerTime2", 0.25f, 0.25f, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + ::testing::PrintToString(r.line));
        store = std::make_shared<MemoryPrefsStore>();
        const std::string key = std::string("BurgerProcessor") + r.key;
        // The type held by the variant decides how the value is stored, so the literals in the
        // table must be int32_t for whole-number keys and float for the others.
        if (const auto* i = std::get_if<int32_t>(&r.saved)) store->SetInt(key, *i);
        else store->SetFloat(key, std::get<float>(r.saved));
        // The runtime receives the store when it is built, so it has to be rebuilt after the store
        // is replaced.
        StartScene(2);
        auto sink = std::make_shared<CaptureSink>();
        // Added before the track is built, since the lines are printed while it loads.
        rt->console().AddSink(sink);
        UpgradeProcessable track("BurgerProcessor", {}, data);
        const std::string tag = r.key;
        // Brings whole and fractional values to one type for a single comparison; the expected
        // levels and star counts are small enough to be exact as floats.
        const float read = tag == "Level2"          ? static_cast<float>(track.Level.get())
                           : tag == "StarCount2"    ? static_cast<float>(track.starCount.get())
                           : tag == "UpgradePrice2" ? track.upgradePrice.get()
                           : tag == "MoneyUpgrade2" ? track.revenueAmount.get()
                           : tag == "WorkSpeed2"    ? track.workTime.get()
                                                    : track.customerTime.get();
        EXPECT_EQ(read, r.expected);
        if (*r.line) EXPECT_TRUE(sink->Contains(r.line)) << ::testing::PrintToString(sink->lines);
        else EXPECT_TRUE(sink->lines.empty()) << ::testing::PrintToString(sink->lines);
        // The sane value is what is saved again, and one more level-up stays in range.
        track.Upgrade();
        EXPECT_GE(track.upgradePrice, 0.0f);
        EXPECT_LE(track.upgradePrice, 1e18f);
        EXPECT_LE(track.revenueAmount, 1e18f);
        EXPECT_FALSE(std::isnan(track.workTime.get()));
    }
}

// Holds a track's designer records the way a station kind's controller does.
class TrackHolder : public Behaviour {
public:
    // Points at the loaded asset and is not owned here; it stays null unless the scene file names
    // one.
    UpgradeData* upgradeData = nullptr;
    std::vector<UpgradeSpesification> rows;
};

TEST(UpgradeTrackRecords, LoadFromASceneFile) {
    RuntimeOptions options;
    // The game's own types are registered too, because the scene uses UpgradeData alongside the
    // holder that exists only in this test.
    options.registerTypes = [](TypeRegistry& r) {
        RegisterGameTypes(r);
        r.Behaviour<TrackHolder>("TrackHolder")
            .Field("upgradeData", &TrackHolder::upgradeData)
            .Field("rows", &TrackHolder::rows);
    };
    Runtime rt(options);
    // Whole numbers such as 50 stand for float fields on purpose, as a designer would write them.
    nlohmann::json scene = nlohmann::json::parse(R"({
        "assets": {"burgerTrack": {"type": "UpgradeData", "fields": {
            "ContentName": "Burger", "baseRevenueAmount": 50, "basePirce": 100, "baseCustomerWorkTime": 3.5,
            "baseWorkTime": 2, "MaxLevel": 15, "TotalStarCount": 2, "StarPositions": [5, 10],
            "priceMultiplierByStarCount": [1.2, 1.3, 1.4], "revenueMultiplierByStarCount": [1.15, 1.2, 1.3]}}},
        "objects": [{"id": "holder", "behaviours": [{"type": "TrackHolder", "fields": {
            "upgradeData": "asset:burgerTrack",
            "rows": [{"LevelToGet": 2, "PriceAmountMultiplier": 2, "WorkSpeedMultiplier": 0.5, "RevenueAmountMultiplier": 0}]}}]}]
    })");
    ASSERT_TRUE(test::LoadScene(rt, scene, "track.json", 1));
    auto* holder = test::Find<TrackHolder>(rt, "holder");
    // Stops the test here, because the pointer is dereferenced on the next line.
    ASSERT_NE(holder->upgradeData, nullptr);
    UpgradeProcessable track("BurgerProcessor", holder->rows, *holder->upgradeData);
    EXPECT_EQ(track.ContentName.get(), "Burger");
    EXPECT_EQ(track.customerTime, 3.5f);
    EXPECT_EQ(track.data->StarPositions, (std::vector<int32_t>{5, 10}));
    track.Upgrade();
    EXPECT_EQ(track.upgradePrice, 242.0f);  // ceiling(100 x 1.2) = 121, then the row's 2
    // 50 x 1.15 = 57.5 is rounded up to 58, and the row's revenue multiplier 0 leaves it there.
    EXPECT_EQ(track.revenueAmount, 58.0f);
    EXPECT_EQ(track.workTime, 1.0f);
}

}  // namespace
}  // namespace fizz
