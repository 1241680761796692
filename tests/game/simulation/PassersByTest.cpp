// The passers-by: a pool of 100 made when the scene starts, sent from the left first and then
// alternately from the right and the left, 5 to 8 seconds apart, each going back to the pool at
// the end of its walk; a turn with nobody free passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/simulation/CustomerTestScene.h"

namespace fizz::customertest {
namespace {

class PassersByTest : public CustomerSceneTest {
protected:
    void LoadStreet() {
        SceneOptions options;
        options.withStand = false;
        options.withTable = false;
        options.withPassersBy = true;
        Load(options);
    }
    RandomCustomerCaller& Street() const { return *Find("street")->GetComponent<RandomCustomerCaller>(); }
};

TEST_F(PassersByTest, TheyComeFromTheLeftFirstThenAlternateFiveToEightSecondsApart) {
    LoadStreet();
    ASSERT_EQ(Street().customerPool.size(), 100u) << "filled when the scene starts";
    struct Send {
        float at;
        bool fromLeft;
        CustomerAIManager* walker;
    };
    std::vector<Send> sends;
    std::vector<CustomerAIManager*> walking;
    int64_t seen = 0;
    float now = 0.0f;
    auto record = [&] {
        if (Stats().passersBy == seen) return;
        seen = Stats().passersBy;
        for (CustomerAIManager* c : Active(Street().customerPool)) {
            if (std::find(walking.begin(), walking.end(), c) != walking.end()) continue;
            sends.push_back({now, c->transform().position().x < 0.0f, c});
        }
        walking = Active(Street().customerPool);
    };
    record();
    for (int frame = 0; frame < static_cast<int>(60.0f / step); ++frame) {
        Run(1);
        now += step;
        record();
        walking = Active(Street().customerPool);
        for (const Send& s : sends) {
            // Deactivated only at the end of its walk.
            if (!s.walker->gameObject().activeSelf() && s.walker->currentState == &s.walker->randomWalk) {
                EXPECT_LE(glm::distance(s.walker->transform().position(), s.walker->targetPos.get()), 1.0f);
            }
        }
    }
    ASSERT_GE(sends.size(), 8u);
    EXPECT_EQ(sends.front().at, 0.0f) << "the first leaves as the scene starts";
    for (size_t i = 0; i < sends.size(); ++i) {
        EXPECT_EQ(sends[i].fromLeft, i % 2 == 0) << "send " << i;
        if (i > 0) {
            const float gap = sends[i].at - sends[i - 1].at;
            EXPECT_GE(gap, 5.0f - step) << "send " << i;
            EXPECT_LE(gap, 8.0f + step) << "send " << i;
        }
    }
    EXPECT_EQ(Stats().passersBy, static_cast<int64_t>(sends.size()));
    EXPECT_LE(Active(Street().customerPool).size(), 2u) << "walkers go back to the pool";
    EXPECT_EQ(Street().customerPool.size(), 100u);
}

TEST_F(PassersByTest, ATurnWithNobodyFreePassesAndTheNextOneSendsAgain) {
    LoadStreet();
    ASSERT_EQ(Stats().passersBy, 1);
    // Everybody out and none of them walking anywhere: nobody comes back to the pool.
    for (auto& c : Street().customerPool) {
        c->gameObject().SetActive(true);
        c->currentState = nullptr;
    }
    Run(static_cast<int>(20.0f / step));
    EXPECT_EQ(Stats().passersBy, 1);
    Street().customerPool[5]->gameObject().SetActive(false);
    Run(static_cast<int>(8.5f / step));
    EXPECT_EQ(Stats().passersBy, 2);
    EXPECT_TRUE(Street().customerPool[5]->gameObject().activeSelf());
}

}  // namespace
}  // namespace fizz::customertest
