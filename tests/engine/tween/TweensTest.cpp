// Tween and delayed-call timing through a runtime's frames (1/60 s each): exact end values,
// delays, real-time tweens, kills, destroyed targets and callbacks that change the list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Widgets.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Steps a runtime in 1/60 s frames and checks what tweens and delayed calls have done after an
// exact number of them. Tests start tweens through the runtime, advance them with Frames, then
// read the target, the handle, the active count or a callback counter. Many checks come in pairs,
// one frame before the due time and one on it, so a timing shift of a single frame shows. The last
// two tests build their own runtime to cover its destruction and a throwing callback.
class TweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "tweens"));
        // The scene owns this object; the fixture only keeps a pointer to it.
        obj = &rt.activeScene()->CreateObject("o");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(test::kFrameStep);
    }
    Tweens& tweens() { return rt.tweens(); }

    Runtime rt;
    GameObject* obj = nullptr;
};

// A camera stand-in: only its lifetime and an orthographic size matter here.
class FakeCamera : public Behaviour {
public:
    float orthographicSize = 5.0f;
    // Counts calls of the size getter, raised by the getter that the camera test passes in.
    int reads = 0;
};

// One tween kind reduced to common terms. Since progress runs from 0 to 1 whatever the value's
// type or range, the same checks serve every case.
struct KindCase {
    std::string name;
    // Makes a tween of 0.5 s from a start value to an end value; returns it.
    std::function<Tween(Tweens&, GameObject&)> make;
    // The tweened value as a number: 0 at the start value, 1 at the end value.
    std::function<float(GameObject&)> progress;
    // The end value held exactly.
    std::function<bool(GameObject&)> atEnd;
};

TEST_F(TweensTest, EveryKindEasesOutQuadAndLandsExactlyOnItsEndValueOnce) {
    Transform* parent = &rt.activeScene()->CreateObject("parent").transform();
    // The parent sits at x = 10, so the world target 14 is 4 in local space; a tween that mixed up
    // the two spaces would miss the end check.
    parent->SetPosition({10.0f, 0.0f, 0.0f});
    float value = 0.0f;
    const std::vector<KindCase> cases = {
        {"Move (world, under a moved parent)",
         [&](Tweens& tw, GameObject& o) {
             // With false the child keeps its local position of zero, so it starts at world x =
             // 10, where progress is 0.
             o.transform().SetParent(parent, false);
             return tw.Move(o.transform(), {14.0f, 0.0f, 0.0f}, 0.5f);
         },
         [](GameObject& o) { return (o.transform().position().x - 10.0f) / 4.0f; },
         [](GameObject& o) { return o.transform().localPosition() == glm::vec3(4.0f, 0.0f, 0.0f); }},
        {"MoveLocal",
         [](Tweens& tw, GameObject& o) {
             return tw.MoveLocal(o.transform(), {0.0f, 0.3f, 0.0f}, 0.5f);
         },
         [](GameObject& o) { return o.transform().localPosition().y / 0.3f; },
         [](GameObject& o) { return o.transform().localPosition() == glm::vec3(0.0f, 0.3f, 0.0f); }},
        {"Scale",
         [](Tweens& tw, GameObject& o) {
             o.transform().SetLocalScale(glm::vec3(0.0f));
             return tw.Scale(o.transform(), glm::vec3(0.7f), 0.5f);
         },
         [](GameObject& o) { return o.transform().localScale().z / 0.7f; },
         [](GameObject& o) { return o.transform().localScale() == glm::vec3(0.7f); }},
        {"Rotate",
         [](Tweens& tw, GameObject& o) {
             return tw.Rotate(o.transform(), {0.0f, 40.0f, 0.0f}, 0.5f);
         },
         [](GameObject& o) { return o.transform().eulerAngles().y / 40.0f; },
         [](GameObject& o) {
             Transform& t = o.transform();
             // The rotation is read before the angles are set, then compared with what those
             // angles produce. When the check holds, setting them leaves the object unchanged, so
             // it can be repeated.
             glm::quat q = t.rotation();
             t.SetEulerAngles({0.0f, 40.0f, 0.0f});
             return q == t.rotation();
         }},
        {"Fade of an opacity group",
         [](Tweens& tw, GameObject& o) {
             auto* g = o.AddComponent<OpacityGroup>();
             g->alpha = 1.0f;
             return tw.Fade(*g, 0.0f, 0.5f);
         },
         [](GameObject& o) { return 1.0f - o.GetComponent<OpacityGroup>()->alpha; },
         [](GameObject& o) { return o.GetComponent<OpacityGroup>()->alpha == 0.0f; }},
        {"Fade of a label",
         [](Tweens& tw, GameObject& o) {
             auto* l = o.AddComponent<Label>();
             // The colour channels differ from each other, so the end check also proves that a
             // fade changes only alpha.
             l->color = {0.2f, 0.4f, 0.6f, 0.0f};
             return tw.Fade(*l, 0.9f, 0.5f);
         },
         [](GameObject& o) { return o.GetComponent<Label>()->color.w / 0.9f; },
         [](GameObject& o) { return o.GetComponent<Label>()->color == glm::vec4(0.2f, 0.4f, 0.6f, 0.9f); }},
        {"Fade of an image",
         [](Tweens& tw, GameObject& o) {
             auto* i = o.AddComponent<Image>();
             i->color.w = 0.0f;
             return tw.Fade(*i, 1.0f, 0.5f);
         },
         [](GameObject& o) { return o.GetComponent<Image>()->color.w; },
         [](GameObject& o) { return o.GetComponent<Image>()->color == glm::vec4(1.0f); }},
        {"Float through a setter",
         [&](Tweens& tw, GameObject&) {
             // This variable is shared by the lambdas and outlives the tween, so the setter can
             // hold it by reference. It is set to the start value here, because the setter has not
             // run when progress is first checked.
             value = 100.0f;
             return tw.Float(100.0f, 350.0f, 0.5f, [&](float v) { value = v; });
         },
         [&](GameObject&) { return (value - 100.0f) / 250.0f; },
         [&](GameObject&) { return value == 350.0f; }},
        {"Orthographic size",
         [](Tweens& tw, GameObject& o) {
             auto* cam = o.AddComponent<FakeCamera>();
             // 14.78 + 3 = 17.78, hence the division by 3 in the progress function.
             cam->orthographicSize = 14.78f;
             return tw.OrthoSize(
                 *cam, [cam] { return cam->orthographicSize; }, [cam](float s) { cam->orthographicSize = s; },
                 17.78f, 0.5f);
         },
         [](GameObject& o) { return (o.GetComponent<FakeCamera>()->orthographicSize - 14.78f) / 3.0f; },
         [](GameObject& o) { return o.GetComponent<FakeCamera>()->orthographicSize == 17.78f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case keeps one kind's components and transform from affecting the
        // next.
        GameObject& o = rt.activeScene()->CreateObject(c.name);
        int completions = 0;
        Tween t = c.make(tweens(), o).OnComplete([&] { ++completions; });
        EXPECT_NEAR(c.progress(o), 0.0f, 1e-5f);  // nothing moves before the first frame
        Frames(15);
        // No ease was set, so this also fixes the default: 1 - (1 - 0.5)^2 = 0.75.
        EXPECT_NEAR(c.progress(o), 0.75f, 1e-3f);  // OutQuad at half time
        Frames(14);
        // 29 of 30 frames have passed. Progress is then 1 - (1/30)^2, about 0.9989, so the end
        // value is not reached yet.
        EXPECT_FALSE(c.atEnd(o));
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(completions, 0);
        Frames(1);  // 30 frames of 1/60 s: 0.5 s
        EXPECT_TRUE(c.atEnd(o));
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(completions, 1);
        // Further frames must neither complete the tween again nor move the value off its end.
        Frames(5);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(c.atEnd(o));
    }
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, RotateTakesTheShortWayRound) {
    // From 350 to 30 degrees the short way is +40, so a quarter of it ends at 360, which is 0. The
    // long way, -320, would be at 270.
    obj->transform().SetEulerAngles({0.0f, 350.0f, 0.0f});
    tweens().Rotate(obj->transform(), {0.0f, 30.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    Frames(15);  // a quarter: 350 + 10
    glm::vec3 forward = obj->transform().forward();
    // The heading is computed from the forward vector, which is the same for 0 and 360 degrees, so
    // the check does not depend on how angles are reported.
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f, 0.0f, 0.05f);
}

TEST_F(TweensTest, DelayWaitsThenReadsTheStartValue) {
    int calls = 0;
    Tween t = tweens().MoveLocal(obj->transform(), {4.0f, 0.0f, 0.0f}, 0.5f).SetDelay(0.5f).OnComplete([&] {
        ++calls;
    });
    Frames(20);
    EXPECT_EQ(obj->transform().localPosition().x, 0.0f);
    obj->transform().SetLocalPosition({2.0f, 0.0f, 0.0f});  // moved during the delay: the tween starts here
    // Ten frames finish the 0.5 s delay and fifteen reach half of the tween. From 2 to 4 that is 2
    // + 0.75 * 2 = 3.5; a start value read at creation would give 3.
    Frames(10 + 15);
    EXPECT_NEAR(obj->transform().localPosition().x, 2.0f + 0.75f * 2.0f, 1e-3f);
    Frames(14);
    EXPECT_EQ(calls, 0);
    Frames(1);  // 0.5 s delay + 0.5 s
    EXPECT_EQ(obj->transform().localPosition().x, 4.0f);
    EXPECT_EQ(calls, 1);

    // A delayed call fires in the frame its seconds have accumulated, not one frame early or late.
    int fired = 0;
    // 0.1 s is six frames of 1/60 s, so nothing may happen after five.
    tweens().DelayedCall(0.1f, [&] { ++fired; });
    Frames(5);
    EXPECT_EQ(fired, 0);
    Frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweensTest, RealTimeTweensRunWhileTheTimeScaleIsZeroAndScaledOnesWait) {
    float scaled = 0.0f, real = 0.0f;
    int scaledCalls = 0, realCalls = 0;
    tweens().Float(0.0f, 1.0f, 0.5f, [&](float v) { scaled = v; });
    // SetUpdate(true) puts this tween on real time, as the last argument does for the second
    // delayed call below.
    tweens().Float(0.0f, 1.0f, 0.5f, [&](float v) { real = v; }).SetUpdate(true);
    tweens().DelayedCall(0.2f, [&] { ++scaledCalls; });
    tweens().DelayedCall(
        0.2f, [&] { ++realCalls; }, true);
    rt.time().SetTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(real, 1.0f);
    EXPECT_EQ(realCalls, 1);
    rt.time().SetTimeScale(2.0f);  // scaled time runs twice as fast: 0.5 s in 15 frames
    // 14 frames at double speed make about 0.467 s of scaled time: past the 0.2 s call, but short
    // of the 0.5 s tween.
    Frames(14);
    EXPECT_LT(scaled, 1.0f);
    EXPECT_EQ(scaledCalls, 1);
    Frames(1);
    EXPECT_EQ(scaled, 1.0f);
}

TEST_F(TweensTest, KillAllStopsEverythingWhereItIsWithoutCompleting) {
    int calls = 0;
    // The three items are caught in different states: a tween under way, a call still waiting and
    // a tween still in its delay.
    Tween move = tweens().MoveLocal(obj->transform(), {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++calls; });
    tweens().DelayedCall(0.5f, [&] { ++calls; });
    tweens().Float(0.0f, 1.0f, 0.1f, [&](float) {}).SetDelay(2.0f).OnComplete([&] { ++calls; });
    Frames(20);
    float stoppedAt = obj->transform().localPosition().x;
    tweens().KillAll();
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    EXPECT_FALSE(move.IsActive());
    // 200 frames are about 3.3 s, longer than the 2.1 s that the last of them would have needed.
    Frames(200);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(obj->transform().localPosition().x, stoppedAt);
    move.SetEase(Ease::Linear).OnComplete([&] { ++calls; }).Kill(true);  // a dead handle does nothing
    EXPECT_EQ(calls, 0);
}

TEST_F(TweensTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    int calls = 0;
    Tween t = tweens().Scale(obj->transform(), glm::vec3(3.0f), 1.0f).OnComplete([&] { ++calls; });
    // Adds 10 where the other callback adds 1, so the total of 11 shows that each ran exactly
    // once.
    Tween delayed = tweens().DelayedCall(5.0f, [&] { calls += 10; });
    Frames(10);
    t.Kill(true);
    delayed.Kill(true);
    // Checked without a frame in between: Kill(true) sets the end value and runs the callback
    // within the call itself.
    EXPECT_EQ(obj->transform().localScale(), glm::vec3(3.0f));
    EXPECT_EQ(calls, 11);
    t.Kill(true);
    Frames(100);
    EXPECT_EQ(calls, 11);

    Tween quiet = tweens().Scale(obj->transform(), glm::vec3(1.0f), 1.0f).OnComplete([&] { ++calls; });
    Frames(1);
    glm::vec3 there = obj->transform().localScale();
    // Without the argument the tween just stops, so the scale stays where this one frame left it
    // and the callback is not run.
    quiet.Kill();
    Frames(100);
    EXPECT_EQ(obj->transform().localScale(), there);
    EXPECT_EQ(calls, 11);
}

TEST_F(TweensTest, ZeroOrNegativeDurationCompletesOnTheFirstAdvance) {
    // The NaN duration must behave like zero; a tween that kept comparing elapsed time with it
    // could never finish.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(duration);
        obj->transform().SetLocalPosition(glm::vec3(0.0f));
        int calls = 0;
        tweens().MoveLocal(obj->transform(), {5.0f, 0.0f, 0.0f}, duration).OnComplete([&] { ++calls; });
        // Even with no duration, nothing is applied on creation; the change waits for the next
        // frame.
        EXPECT_EQ(obj->transform().localPosition().x, 0.0f);
        Frames(1);
        EXPECT_EQ(obj->transform().localPosition().x, 5.0f);
        EXPECT_EQ(calls, 1);
        tweens().DelayedCall(duration, [&] { ++calls; });
        Frames(1);
        EXPECT_EQ(calls, 2);
    }
}

TEST_F(TweensTest, ATweenWhoseTargetIsGoneEndsQuietly) {
    int calls = 0, sets = 0;
    GameObject& doomed = rt.activeScene()->CreateObject("doomed");
    // Fetched by pointer because these two behaviours are destroyed on their own later, while
    // their object lives on.
    auto* group = obj->AddComponent<OpacityGroup>();
    auto* owner = obj->AddComponent<FakeCamera>();
    tweens().Move(doomed.transform(), glm::vec3(1.0f), 1.0f).OnComplete([&] { ++calls; });
    tweens().Fade(*group, 0.0f, 1.0f).SetDelay(0.5f).OnComplete([&] { ++calls; });  // gone during its delay
    tweens()
        .Float(
            0.0f, 1.0f, 1.0f, [&](float) { ++sets; }, owner)
        .OnComplete([&] { ++calls; });
    // A delayed call has no target either; SetLink ties it to the owner's lifetime.
    tweens().DelayedCall(1.0f, [&] { ++calls; }).SetLink(*owner);
    Frames(10);
    int setsBefore = sets;
    EXPECT_GT(setsBefore, 0);
    doomed.Destroy();
    group->Destroy();  // the behaviour alone; its object stays
    owner->Destroy();
    // Started after Destroy was called but before it took effect, so it is still accepted and
    // counted as the fifth entry.
    Tween late = tweens().Scale(doomed.transform(), glm::vec3(2.0f), 1.0f).OnComplete([&] { ++calls; });
    Frames(1);                              // destroyed at the end of this frame
    EXPECT_EQ(tweens().ActiveCount(), 5u);  // the destroys land after the tweens advanced
    Frames(1);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    EXPECT_FALSE(late.IsActive());
    late.Kill(true);  // completing a tween of a gone target runs nothing either
    Frames(120);
    EXPECT_EQ(calls, 0);
    // The owner was still there when the tweens advanced in the frame of the Destroy call, which
    // gives one more set; the frame after that gives none.
    EXPECT_EQ(sets, setsBefore + 1);
}

TEST_F(TweensTest, CallbacksMayStartAndKillTweensDuringAdvance) {
    std::vector<std::string> log;
    // Completes first and starts a follow-up: that one first advances in the next frame.
    tweens().DelayedCall(0.1f, [&] {
        log.push_back("first");
        tweens().DelayedCall(0.0f, [&] { log.push_back("follow-up"); });
    });
    Tween victim = tweens().DelayedCall(0.1f, [&] { log.push_back("victim"); });
    // Due after three frames, well before the victim's six, so the victim is killed from inside
    // another call's callback.
    tweens().DelayedCall(0.05f, [&] { victim.Kill(); });
    Frames(6);
    // The follow-up has no delay, yet it is missing here because it was added while the sixth
    // frame was being advanced.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "follow-up"}));

    // A callback that stops everything, then starts one tween: the later tweens of the same frame
    // do not complete, and the new one survives.
    log.clear();
    tweens().Float(0.0f, 1.0f, 0.1f, [](float) {}).OnComplete([&] {
        log.push_back("stopper");
        tweens().KillAll();
        tweens().DelayedCall(0.1f, [&] { log.push_back("after stop"); });
    });
    // These are due in the same frame as the stopper but were added after it, so its KillAll has
    // to take effect in the middle of that frame's pass.
    for (int i = 0; i < 20; ++i) tweens().DelayedCall(0.1f, [&] { log.push_back("later"); });
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper"}));
    // The one left is the call started after KillAll, inside the same callback.
    EXPECT_EQ(tweens().ActiveCount(), 1u);
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper", "after stop"}));

    // Kill(true) from outside Advance whose callback stops everything and starts again.
    log.clear();
    Tween outer = tweens().DelayedCall(1.0f, [&] {
        // Clears the list while outer itself is being completed, then adds new calls to it. All
        // five must survive that and run in the next frame.
        tweens().KillAll();
        for (int i = 0; i < 5; ++i) tweens().DelayedCall(0.0f, [&] { log.push_back("again"); });
    });
    outer.Kill(true);
    Frames(1);
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(TweensTest, APunchSwingsAroundTheStartAndReturnsExactlyThere) {
    struct PunchCase {
        float elasticity;
        bool swingsBack;
    };
    const glm::vec3 rest{1.0f, 2.0f, 3.0f};
    const glm::vec3 punch{0.0f, -50.0f, 0.0f};
    // Full elasticity swings past the rest position, zero elasticity stays on the punch side, and
    // 5 must stay within the same bounds as 1.
    for (PunchCase c : {PunchCase{1.0f, true}, PunchCase{0.0f, false}, PunchCase{5.0f, true}}) {
        SCOPED_TRACE(c.elasticity);
        obj->transform().SetLocalPosition(rest);
        int calls = 0;
        tweens().PunchPosition(obj->transform(), punch, 1.0f, 5, c.elasticity).OnComplete([&] { ++calls; });
        float most = 0.0f, least = 0.0f;
        // Samples 59 of the 60 frames, leaving the last one for the exact return and the
        // completion.
        for (int f = 0; f < 59; ++f) {
            Frames(1);
            glm::vec3 offset = obj->transform().localPosition() - rest;
            // The punch has no x part, so x must stay exactly at rest and not merely close to it.
            EXPECT_EQ(offset.x, 0.0f);
            // Dividing by punch.y, which is -50, turns the direction round: an offset of -50 gives
            // 1, and an offset of +20 gives -0.4.
            float along = offset.y / punch.y;  // 1: the full punch, negative: past the rest position
            most = std::max(most, along);
            least = std::min(least, along);
        }
        EXPECT_GT(most, 0.9f);
        EXPECT_LE(most, 1.0f + 1e-5f);
        EXPECT_GE(least, -1.0f - 1e-5f);  // elasticity above 1 is taken as 1
        if (c.swingsBack)
            EXPECT_LT(least, -0.3f);
        else
            EXPECT_GE(least, -1e-6f);
        EXPECT_EQ(calls, 0);
        Frames(1);
        EXPECT_EQ(obj->transform().localPosition(), rest);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(TweensTest, TheCameraSizeIsReadWhenTheTweenBegins) {
    auto* cam = obj->AddComponent<FakeCamera>();
    tweens()
        .OrthoSize(
            *cam,
            [cam] {
                ++cam->reads;
                return cam->orthographicSize;
            },
            [cam](float s) { cam->orthographicSize = s; }, 20.0f, 1.0f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear);
    Frames(29);
    // 29 frames lie inside the 30-frame delay, so the size must not have been asked for yet.
    EXPECT_EQ(cam->reads, 0);
    cam->orthographicSize = 10.0f;
    // One frame ends the delay and thirty cover half of the tween: linear from 10 to 20 gives 15.
    // Had the size been read at creation, as 5, the result would be 12.5.
    Frames(1 + 30);
    // One read in total: the tween keeps its start value and does not ask again on each frame.
    EXPECT_EQ(cam->reads, 1);
    EXPECT_NEAR(cam->orthographicSize, 15.0f, 1e-3f);
}

TEST(TweensLifetime, HandlesOutliveTheirRuntime) {
    // Declared outside the block so that the handle is still there after the runtime and its
    // tweens are destroyed.
    Tween t;
    {
        Runtime rt;
        t = rt.tweens().DelayedCall(1.0f, [] {});
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    // Chained calls on a dead handle have to do nothing and still return something to chain on.
    t.SetDelay(1.0f).Kill(true);
}

TEST(TweensLifetime, AThrowingCallbackIsLoggedAndTheRestCarryOn) {
    Runtime rt;
    auto capture = std::make_shared<CaptureSink>();
    rt.console().AddSink(capture);
    int calls = 0;
    // Added before the counting call, so the exception comes while that call is still waiting in
    // the same frame.
    rt.tweens().DelayedCall(0.0f, [] { throw std::runtime_error("boom"); });
    rt.tweens().DelayedCall(0.0f, [&] { ++calls; });
    rt.Frame(test::kFrameStep);
    EXPECT_EQ(calls, 1);
    // The call that threw is gone as well, so it will not run and throw again on the next frame.
    EXPECT_EQ(rt.tweens().ActiveCount(), 0u);
    EXPECT_TRUE(capture->Contains("boom"));
}

}  // namespace
}  // namespace fizz
