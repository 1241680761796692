// Frame time under the shared time scale, the fixed and variable frame drivers, and what a frame
// hook reads when the scale changes mid-frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

TEST(Time, TheScaleScalesFrameTimeAndNothingElse) {
    struct Case {
        float scale;      // as set
        float effective;  // as read back and applied
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {{1.0f, 1.0f}, {1.5f, 1.5f},  {0.0f, 0.0f},
                                     {4.0f, 4.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        Runtime rt;
        rt.time().SetTimeScale(c.scale);
        EXPECT_EQ(rt.time().timeScale(), c.effective);
        for (int f = 0; f < 60; ++f) rt.Frame(test::kFrameStep);
        const Time& t = rt.time();
        EXPECT_EQ(t.unscaledDeltaTime, test::kFrameStep);
        EXPECT_FLOAT_EQ(t.deltaTime, test::kFrameStep * c.effective);
        EXPECT_NEAR(t.unscaledTime, 1.0, 1e-5);
        EXPECT_NEAR(t.time, 1.0 * static_cast<double>(c.effective), 1e-5);
        EXPECT_EQ(t.frameCount, 60);
        EXPECT_EQ(t.fixedDeltaTime, 0.02f);  // the physics step ignores the scale
    }
}

TEST(Time, ABrokenFrameDurationCountsAsAnEmptyFrame) {
    Runtime rt;
    for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        rt.Frame(bad);
        EXPECT_EQ(rt.time().unscaledDeltaTime, 0.0f);
        EXPECT_EQ(rt.time().deltaTime, 0.0f);
    }
    EXPECT_EQ(rt.time().unscaledTime, 0.0);
    EXPECT_EQ(rt.time().frameCount, 2);
}

// Notes the frame time each frame hook sees; sets the scale in frame 2's hook.
class ScaleSetter : public Behaviour {
public:
    std::vector<float> seen;

protected:
    void Update() override {
        seen.push_back(time().deltaTime);
        if (time().frameCount == 2) runtime().time().SetTimeScale(0.0f);
    }
};

TEST(Time, AScaleSetDuringAFrameAppliesFromTheNextFrame) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "time"));
    auto* setter = rt.activeScene()->CreateObject("o").AddComponent<ScaleSetter>();
    for (int f = 0; f < 4; ++f) rt.Frame(test::kFrameStep);
    EXPECT_EQ(setter->seen, (std::vector<float>{test::kFrameStep, test::kFrameStep, 0.0f, 0.0f}));
    EXPECT_NEAR(rt.time().time, 2.0 / 60.0, 1e-6);
}

TEST(Time, TheFixedDriverStepsOneSixtiethEveryFrame) {
    Runtime rt;
    FixedStepDriver driver;
    rt.RunFrames(driver, 600);
    EXPECT_EQ(rt.time().frameCount, 600);
    EXPECT_EQ(rt.time().unscaledDeltaTime, test::kFrameStep);
    EXPECT_NEAR(rt.time().unscaledTime, 10.0, 1e-4);
}

TEST(Time, TheVariableDriverClampsWhatItMeasures) {
    struct Case {
        double measured;
        float step;
    };
    const std::vector<Case> cases = {
        {1.0 / 30.0, static_cast<float>(1.0 / 30.0)},
        {0.1, 0.1f},
        {2.5, 0.1f},  // a stall (a breakpoint, a suspended app) is one long frame, not a jump
        {0.0, 0.0f},
        {-0.01, 0.0f},  // a clock stepping backwards
        {std::numeric_limits<double>::quiet_NaN(), 0.0f},
        {std::numeric_limits<double>::infinity(), 0.1f},
    };
    VariableStepDriver fresh;
    EXPECT_EQ(fresh.NextFrameSeconds(), test::kFrameStep);  // before any measurement
    for (const Case& c : cases) {
        SCOPED_TRACE("measured " + std::to_string(c.measured));
        VariableStepDriver driver;
        driver.Measure(c.measured);
        EXPECT_EQ(driver.NextFrameSeconds(), c.step);
    }
}

}  // namespace
}  // namespace fizz
