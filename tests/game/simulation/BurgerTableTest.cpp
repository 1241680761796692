// The burger table: eaten at alone, left dirty with the chair pushed aside until a worker has
// cleaned it, and only then free for the next customer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/media/ParticleEffect.h"
#include "game/simulation/BurgerTableProcessable.h"
#include "tests/game/simulation/WorkerTestScene.h"

namespace fizz {
namespace {

using namespace workertest;

// Walks a burger table through its cycle frame by frame: a customer's process, the dirty wait, a
// worker's process and the way back to free. The fixture builds a restaurant with one table,
// counts completions through the table's event and keeps a second random generator on the
// runtime's seed. The two generators must stay in step, so a test draws x, z and yaw once per
// push, in that order, and works out from them where the chair must stand.
class BurgerTableTest : public RestaurantTest {
protected:
    void SetUp() override {
        json objects = Restaurant({});
        objects.push_back(BurgerTable("t", {5, 0, 5}));
        Start(objects);
        GiveTrack({"t"}, 1.0f, 2.0f);
        table = &Part<BurgerTableProcessable>("t");
        table->OnProcessComplete.Subscribe(Handler<>::Make(this, 0, [this] { ++completions; }));
    }
    // atan2 gives -180 to 180 degrees; a negative result is moved up by a full turn, so a chair
    // facing -x reads 270 and not -90.
    float ChairYaw() {
        const glm::vec3 f = Find("t-chair").transform().forward();
        float yaw = glm::degrees(std::atan2(f.x, f.z));
        return yaw < 0.0f ? yaw + 360.0f : yaw;
    }
    glm::vec3 Chair() { return PositionOf("t-chair"); }
    bool Shown(const std::string& id) { return Find(id).activeSelf(); }

    BurgerTableProcessable* table = nullptr;
    int completions = 0;
    Random draws{seed};  // the runtime's draws, in the same order
};

TEST_F(BurgerTableTest, ACustomerEatsAloneAndTheTableStaysDirtyUntilAWorkerHasCleanedIt) {
    const glm::vec3 start(6, 0, 7);
    EXPECT_NEAR(glm::distance(table->chairStPos, start), 0.0f, 1e-5f);
    EXPECT_NEAR(table->chairStRot.y, 30.0f, 1e-3f);

    table->OnCustomerArrives();
    EXPECT_EQ(table->GetState(), ProcessableStates::OnCustomerUpdate);
    EXPECT_TRUE(Shown("t-burger"));
    EXPECT_TRUE(Part<ParticleEffect>("t-eat").isPlaying());
    // The customer's process lasts 2 s; the extra frame carries the summed frame times past that
    // mark despite rounding.
    Run(2.0f + test::kFrameStep);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(table->GetState(), ProcessableStates::WaitingWorkerState);
    EXPECT_FALSE(Shown("t-burger"));
    EXPECT_TRUE(Shown("t-dirty"));
    EXPECT_FALSE(Part<ParticleEffect>("t-eat").isPlaying());

    // These repeat the table's own draws for this push; one left out or swapped would shift the
    // values that follow.
    const float x = draws.Range(-0.4f, 0.4f);
    const float z = draws.Range(-0.4f, 0.4f);
    const float yaw = draws.Range(-45.0f, 45.0f);
    Run(0.3f);  // the chair is on its way, not there at once
    EXPECT_GT(glm::distance(Chair(), start), 0.0f);
    // The whole way is sqrt(x*x + z*z) long, 0.5 for draws of 0.3 and 0.4, and partway the chair
    // must have covered less.
    EXPECT_LT(glm::distance(Chair(), start), glm::length(glm::vec2(x, z)));
    Run(0.35f);
    EXPECT_NEAR(glm::distance(Chair(), start + glm::vec3(x, 0, z)), 0.0f, 1e-4f);
    EXPECT_NEAR(ChairYaw(), 30.0f + yaw, 1e-2f);

    // Nobody comes to clean: the table is offered to no customer and serves nobody else.
    Run(10.0f);
    EXPECT_EQ(table->GetState(), ProcessableStates::WaitingWorkerState);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Stats().cleanings, 0);

    table->OnWorkerArrives();
    EXPECT_EQ(table->GetState(), ProcessableStates::OnWorkerUpdate);
    EXPECT_TRUE(Part<ParticleEffect>("t-clean").isPlaying());
    Run(0.5f);
    EXPECT_NE(table->GetState(), ProcessableStates::WaitingCustomerState);
    // The second half of the worker's 1 s, plus a frame; the same event fires again, hence two
    // completions for one customer.
    Run(0.5f + test::kFrameStep);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(table->GetState(), ProcessableStates::WaitingCustomerState);
    EXPECT_EQ(Stats().cleanings, 1);
    EXPECT_FALSE(Shown("t-dirty"));
    EXPECT_FALSE(Part<ParticleEffect>("t-clean").isPlaying());
    Run(0.65f);
    EXPECT_NEAR(glm::distance(Chair(), start), 0.0f, 1e-4f);
    EXPECT_NEAR(ChairYaw(), 30.0f, 1e-2f);
}

TEST_F(BurgerTableTest, EachDirtyPushIsDrawnAnewFromWhereTheChairStandsAndTurnsFromItsStart) {
    const glm::vec3 start(6, 0, 7);
    glm::vec3 expected = start;
    for (int round = 0; round < 2; ++round) {
        table->OnCustomerArrives();  // a second customer without cleaning between
        Run(2.0f + test::kFrameStep);
        const float x = draws.Range(-0.4f, 0.4f);
        const float z = draws.Range(-0.4f, 0.4f);
        const float yaw = draws.Range(-45.0f, 45.0f);
        Run(0.65f);
        // Shifts add up but yaw does not: x draws of 0.3 and 0.2 leave the chair 0.5 from its
        // start, while yaw draws of 10 and -20 leave it at 30 - 20 = 10 degrees.
        expected += glm::vec3(x, 0, z);
        EXPECT_NEAR(glm::distance(Chair(), expected), 0.0f, 1e-4f) << round;
        EXPECT_NEAR(ChairYaw(), 30.0f + yaw, 1e-2f) << round;
    }
}

}  // namespace
}  // namespace fizz
