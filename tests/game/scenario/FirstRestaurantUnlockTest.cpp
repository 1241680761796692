// The first restaurant of the checkout's content opened by the simulator's bot from a fresh save,
// then started again on the same save: what was unlocked comes back, nothing is offered twice.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "apps/fizzwright/Autoplay.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/PlayStats.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ShippedRuntime.h"

namespace fizz {
namespace {

constexpr int kBoundSeconds = 10 * 60;

class FirstRestaurantUnlockTest : public ::testing::Test {
protected:
    void Start() {
        rt.reset();
        rt = test::ShippedRuntime(prefs);
        ASSERT_NE(rt, nullptr);
        ASSERT_TRUE(rt->LoadScene(1));
        rt->Frame(test::kFrameStep);
    }
    UnlockerHandler& Handler() { return *rt->activeScene()->FindObjectOfType<UnlockerHandler>(); }
    std::map<std::string, int> States() {
        std::map<std::string, int> states;
        for (const Ref<UnlockerBaseClass>& u : Handler().unlockers) states[u->prefKey] = u->State();
        return states;
    }
    int State(const std::string& key) { return prefs->GetInt(key, -99); }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::unique_ptr<Runtime> rt;
};

TEST_F(FirstRestaurantUnlockTest, TheBotOpensTheFirstTablesAndAWorkerAndARestartKeepsThem) {
    Start();
    Autoplay player;
    int frame = 0;
    auto reached = [&] {
        return State("R1FriesTable1") == 1 && State("R1ColaTable1") == 1 && State("R1Worker2") == 1;
    };
    // Every unlock's tiles come built ahead: what an offered unlocker or a sequence's next step
    // opens is expected.
    const SceneNavigation& nav = rt->activeScene()->Service<SceneNavigation>();
    int version = nav.version(), rebuilt = 0;
    for (; frame < kBoundSeconds * 60 && !reached(); ++frame) {
        rt->Frame(test::kFrameStep);
        // A player's first tap comes a moment after the restaurant shows.
        if (frame >= 30) player.Frame(*rt);
        if (nav.version() == version) continue;
        version = nav.version();
        if (!nav.lastChange().everywhere) rebuilt += static_cast<int>(nav.lastChange().areas.size());
    }
    ASSERT_TRUE(reached()) << "after " << kBoundSeconds << " s the bot had not opened the first fries and cola "
                           << "tables and the second worker";
    EXPECT_GT(rebuilt, 0);
    EXPECT_EQ(nav.tilesTakenAhead(), rebuilt);
    EXPECT_EQ(State("R1OpenRestaurant"), 1);
    EXPECT_EQ(State("OpenHotelKeyP1"), 1);
    const std::map<std::string, int> before = States();

    Start();  // the same save
    EXPECT_EQ(States(), before);
    EXPECT_FALSE(rt->activeScene()->FindByFileId("openPanel")->activeInHierarchy()) << "the opening panel again";
    for (const Ref<UnlockerBaseClass>& u : Handler().unlockers) {
        const int state = before.at(u->prefKey);
        EXPECT_EQ(u->gameObject().activeSelf(), state == 0) << u->prefKey << " at " << state;
        if (state != 1) continue;
        for (const Ref<GameObject>& o : u->toUnlock)
            EXPECT_TRUE(o->activeInHierarchy()) << u->prefKey << " opened " << o->name << ", which is gone";
    }
    // Played on: nothing unlocked before is bought or opened again.
    Autoplay again;
    for (int f = 0; f < 120 * 60; ++f) {
        rt->Frame(test::kFrameStep);
        again.Frame(*rt);
    }
    for (const auto& [key, seconds] : rt->activeScene()->Service<PlayStats>().unlockTimes)
        EXPECT_NE(before.at(key), 1) << key << " was unlocked again at " << seconds << " s";
}

}  // namespace
}  // namespace fizz
