// When a timed routine resumes: the frame each kind of wait ends in, under every time scale, and
// how the frame in which a routine starts (load, frame hook, routine step, between frames) counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace fizz {
namespace {

constexpr int64_t kNever = -1;

// Waits once, then notes the frame it resumed in.
Routine WaitThenNote(detail::WaitAwaiter wait, const Time* time, int64_t* resumedAt) {
    co_await std::move(wait);
    *resumedAt = time->frameCount;
}

class RoutineTiming : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "routines"));
        host = rt.activeScene()->CreateObject("host").AddComponent<Behaviour>();
    }
    // Runs frames until `*resumedAt` is set or `limit` frames have passed.
    void RunUntilNoted(const int64_t& resumedAt, int limit, float step = 1.0f / 60.0f) {
        for (int f = 0; f < limit && resumedAt == kNever; ++f) rt.Frame(step);
    }

    Runtime rt;
    Behaviour* host = nullptr;
};

TEST_F(RoutineTiming, ScaledWaitsResumeInTheFrameTheirTimeHasAccumulated) {
    struct Case {
        float seconds;
        float timeScale;
        float step;
        int64_t frame;  // the wait begins before frame 1
    };
    const std::vector<Case> cases = {
        {0.0f, 1.0f, 1.0f / 60.0f, 1},  // a zero wait still yields to the next frame
        {1.0f / 60.0f, 1.0f, 1.0f / 60.0f, 1},
        {0.5f, 1.0f, 1.0f / 60.0f, 30},
        {3.0f, 1.0f, 1.0f / 60.0f, 180},  // not 181
        {0.0f, 1.5f, 1.0f / 60.0f, 1},
        {1.0f / 60.0f, 1.5f, 1.0f / 60.0f, 1},
        {0.5f, 1.5f, 1.0f / 60.0f, 20},
        {3.0f, 1.5f, 1.0f / 60.0f, 120},
        {0.0f, 0.0f, 1.0f / 60.0f, 1},  // nothing to wait for, even with time frozen
        {1.0f / 60.0f, 0.0f, 1.0f / 60.0f, kNever},
        {0.5f, 0.0f, 1.0f / 60.0f, kNever},
        {3.0f, 0.0f, 1.0f / 60.0f, kNever},
        {0.3f, 1.0f, 0.1f, 3},  // three 0.1f steps fall 7e-9 short of 0.3f: the tolerance
        {-1.0f, 1.0f, 1.0f / 60.0f, 1},
        {std::nanf(""), 1.0f, 1.0f / 60.0f, 1},  // a broken duration must not wait forever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wait " + std::to_string(c.seconds) + " s, scale " + std::to_string(c.timeScale) +
                     ", step " + std::to_string(c.step));
        Runtime local;
        ASSERT_TRUE(local.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "routines"));
        Behaviour* b = local.activeScene()->CreateObject("host").AddComponent<Behaviour>();
        local.time().SetTimeScale(c.timeScale);
        int64_t resumedAt = kNever;
        b->StartRoutine(WaitThenNote(WaitSeconds(c.seconds), &local.time(), &resumedAt));
        for (int f = 0; f < 600 && resumedAt == kNever; ++f) local.Frame(c.step);
        EXPECT_EQ(resumedAt, c.frame);
    }
}

TEST_F(RoutineTiming, OtherWaitsResumeWhenTheirConditionHolds) {
    struct Case {
        std::string name;
        std::function<detail::WaitAwaiter()> wait;
        float timeScale;
        int64_t frame;
    };
    const std::vector<Case> cases = {
        {"real seconds, time frozen", [] { return WaitRealSeconds(3.0f); }, 0.0f, 180},
        {"real seconds, double speed", [] { return WaitRealSeconds(3.0f); }, 1.5f, 180},
        {"next frame", [] { return NextFrame(); }, 1.0f, 1},
        {"next frame, time frozen", [] { return NextFrame(); }, 0.0f, 1},
        {"until true from the start: still the next frame", [] { return WaitUntil([] { return true; }); },
         1.0f, 1},
        {"until five frames on",
         [this] {
             int64_t from = rt.time().frameCount;
             return WaitUntil([this, from] { return rt.time().frameCount >= from + 5; });
         },
         0.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.time().SetTimeScale(c.timeScale);
        int64_t start = rt.time().frameCount;
        int64_t resumedAt = kNever;
        host->StartRoutine(WaitThenNote(c.wait(), &rt.time(), &resumedAt));
        RunUntilNoted(resumedAt, 600);
        ASSERT_NE(resumedAt, kNever);
        EXPECT_EQ(resumedAt - start, c.frame);
    }
}

Routine TwoHalfSeconds(const Time* time, std::vector<int64_t>* frames) {
    co_await WaitSeconds(0.5f);
    frames->push_back(time->frameCount);
    co_await WaitSeconds(0.5f);
    frames->push_back(time->frameCount);
}

TEST_F(RoutineTiming, AWaitBegunInARoutineStepCountsFromTheNextFrame) {
    std::vector<int64_t> frames;
    host->StartRoutine(TwoHalfSeconds(&rt.time(), &frames));
    for (int f = 0; f < 70; ++f) rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(frames, (std::vector<int64_t>{30, 60}));
}

TEST_F(RoutineTiming, ChangingTheTimeScaleMidWaitCountsFromTheNextFrame) {
    int64_t resumedAt = kNever;
    host->StartRoutine(WaitThenNote(WaitSeconds(1.0f), &rt.time(), &resumedAt));
    for (int f = 0; f < 30; ++f) rt.Frame(1.0f / 60.0f);  // 0.5 s waited
    rt.time().SetTimeScale(0.0f);
    for (int f = 0; f < 100; ++f) rt.Frame(1.0f / 60.0f);  // an advertisement: nothing accumulates
    EXPECT_EQ(resumedAt, kNever);
    rt.time().SetTimeScale(1.5f);
    RunUntilNoted(resumedAt, 100);
    EXPECT_EQ(resumedAt, 130 + 20);
}

// Starts the routine `make` gives in its frame hook of frame `at`, or in its started hook.
class Starter : public Behaviour {
public:
    std::function<Routine()> make;
    int64_t at = -1;
    bool inStart = false;

protected:
    void Start() override {
        if (inStart) StartRoutine(make());
    }
    void Update() override {
        if (!inStart && time().frameCount == at) StartRoutine(make());
    }
};

Routine StartOther(Behaviour* owner, std::function<Routine()> make) {
    co_await NextFrame();
    owner->StartRoutine(make());
}

// Wherever in frame N a routine starts, its first wait counts from frame N + 1: the routine step
// of frame N has either run already or skips waits begun in its own frame.
TEST_F(RoutineTiming, ARoutineStartedDuringAFrameFirstCountsTheNextFrame) {
    struct Case {
        std::string name;
        std::function<detail::WaitAwaiter()> wait;
        int64_t afterStart;  // frames from the start frame to the resume
    };
    const std::vector<Case> waits = {
        {"next frame", [] { return NextFrame(); }, 1},
        {"zero seconds", [] { return WaitSeconds(0.0f); }, 1},
        {"one frame of seconds", [] { return WaitSeconds(1.0f / 60.0f); }, 1},
        {"half a second", [] { return WaitSeconds(0.5f); }, 30},
        {"half a real second", [] { return WaitRealSeconds(0.5f); }, 30},
        {"until true", [] { return WaitUntil([] { return true; }); }, 1},
    };
    enum class From { FrameHook, StartedHook, RoutineStep, BetweenFrames };
    const std::vector<std::pair<std::string, From>> places = {
        {"frame hook", From::FrameHook},
        {"started hook", From::StartedHook},
        {"routine step", From::RoutineStep},
        {"between frames", From::BetweenFrames},
    };
    for (const auto& [placeName, place] : places) {
        for (const Case& c : waits) {
            SCOPED_TRACE(placeName + ": " + c.name);
            Runtime local;
            ASSERT_TRUE(local.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "routines"));
            for (int f = 0; f < 3; ++f) local.Frame(1.0f / 60.0f);
            int64_t startedIn = kNever;
            int64_t resumedAt = kNever;
            auto make = [&] {
                startedIn = local.time().frameCount;
                return WaitThenNote(c.wait(), &local.time(), &resumedAt);
            };
            GameObject& o = local.activeScene()->CreateObject("o");
            switch (place) {
                case From::FrameHook: {
                    auto* s = o.AddComponent<Starter>();
                    s->make = make;
                    s->at = 5;
                    break;
                }
                case From::StartedHook: {
                    auto* s = o.AddComponent<Starter>();
                    s->make = make;
                    s->inStart = true;  // runs in frame 4, before its frame hooks
                    break;
                }
                case From::RoutineStep:
                    o.AddComponent<Behaviour>()->StartRoutine(StartOther(o.GetComponent<Behaviour>(), make));
                    break;
                case From::BetweenFrames:
                    o.AddComponent<Behaviour>()->StartRoutine(make());  // after frame 3
                    break;
            }
            for (int f = 0; f < 60 && resumedAt == kNever; ++f) local.Frame(1.0f / 60.0f);
            ASSERT_NE(startedIn, kNever);
            EXPECT_EQ(resumedAt - startedIn, c.afterStart);
        }
    }
}

}  // namespace
}  // namespace fizz
