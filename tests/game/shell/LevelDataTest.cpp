// The level shell's coin counters: the label at each level preparation, the count-up with its
// save, and the six saved keys in their order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/shell/LevelData.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Remembers the order in which keys were written.
class KeyOrderStore final : public PrefsStore {
public:
    // Grows with each write and is not cleared, so a test that compares the whole list needs a new
    // store for each case.
    std::vector<std::string> written;

protected:
    // Keys are appended without removing duplicates, so a key saved twice would break the
    // comparison of the list.
    void OnChanged(const std::string& key) override { written.push_back(key); }
};


class LevelDataTest : public ::testing::Test {
protected:
    // Takes the fields by value because the label reference is added to them. Each call builds a
    // new runtime, and data and label then point into its scene, so pointers copied from before
    // the call must not be used.
    void Load(json levelFields) {
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        levelFields["CoinText"] = "@label";
        json scene = {
            {"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "label"}, {"behaviours", {{{"type", "Label"}}}}},
              {{"id", "data"}, {"behaviours", {{{"type", "LevelData"}, {"fields", levelFields}}}}}}}};
        ASSERT_TRUE(test::LoadScene(*rt, scene, "level"));
        data = test::Find<LevelData>(*rt, "data");
        label = test::Find<Label>(*rt, "label");
    }
    // A quarter of a second is 15 frames, so two such runs make exactly the 30 frames of the
    // half-second count.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) rt->Frame(test::kFrameStep);
    }

    std::shared_ptr<KeyOrderStore> prefs = std::make_shared<KeyOrderStore>();
    std::unique_ptr<Runtime> rt;
    LevelData* data = nullptr;
    Label* label = nullptr;
};

TEST_F(LevelDataTest, EachPreparationShowsTheCoinsAsPlainTextAndClearsTheLevelsCoins) {
    struct Case {
        float coin;
        const char* text;
    };
    // 12.5 keeps its fraction while whole amounts show no decimal point. 1234567 is exact as a
    // float, and common six-digit formatting would turn it into 1.23457e+06.
    for (const Case& c :
         {Case{100.0f, "100"}, Case{12.5f, "12.5"}, Case{0.0f, "0"}, Case{1234567.0f, "1234567"}}) {
        SCOPED_TRACE(c.text);
        Load({{"Coin", c.coin}, {"InGameCoin", 40.0f}});
        EXPECT_EQ(label->text, "");  // nobody prepared a level yet
        EventManager::Instance()->PrepareLevel();
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(data->InGameCoin, 0.0f);
    }
}

TEST_F(LevelDataTest, CountsTheCoinsToTheirTargetInHalfASecondThenSavesAllSix) {
    struct Case {
        const char* name;
        float coin, fakeCoin;
    };
    for (const Case& c : {Case{"up", 10.0f, 50.0f}, Case{"down", 50.0f, 10.0f}}) {
        SCOPED_TRACE(c.name);
        // The list of written keys must hold only this case's save, so the second case cannot
        // share the first one's store.
        prefs = std::make_shared<KeyOrderStore>();
        Load({{"Coin", c.coin},
              {"FakeCoin", c.fakeCoin},
              {"CoinMultiplier", 2.5f},
              {"Level", 7},
              {"MyHavePack", 2},
              {"MyHavePackMax", 3}});
        data->CoinPlusDelay();
        // The old amount is copied at once, before the count begins: 10 in the first case. It is
        // still 10 after Coin has reached 50.
        EXPECT_EQ(data->InGameCoin, c.coin);
        Run(0.25f);
        // Halfway through, nothing may be stored yet, because a save at this point would keep a
        // partial amount.
        EXPECT_TRUE(prefs->written.empty());
        Run(0.25f);
        // An exact comparison, so the count has to land on the target itself and not on a value
        // close to it. The same holds when counting down from 50 to 10.
        EXPECT_EQ(data->Coin, c.fakeCoin);
        EXPECT_EQ(data->InGameCoin, c.coin);
        EXPECT_EQ(prefs->written, (std::vector<std::string>{"FakeCoin", "Coin", "CoinMultiplier", "Level",
                                                            "MyHavePack", "MyHavePackMax"}));
        EXPECT_EQ(prefs->GetFloat("Coin"), c.fakeCoin);
        EXPECT_EQ(prefs->GetFloat("FakeCoin"), c.fakeCoin);
        EXPECT_EQ(prefs->GetFloat("CoinMultiplier"), 2.5f);
        EXPECT_EQ(prefs->GetInt("Level"), 7);
        EXPECT_EQ(prefs->GetInt("MyHavePack"), 2);
        EXPECT_EQ(prefs->GetInt("MyHavePackMax"), 3);
    }
}

TEST_F(LevelDataTest, LevelIsOneUnlessTheSceneSaysOtherwise) {
    Load(json::object());
    data->SaveDatas();
    // The fallback of 0 differs from the expected 1, so a key that was never written fails the
    // test.
    EXPECT_EQ(prefs->GetInt("Level", 0), 1);
}

}  // namespace
}  // namespace fizz
