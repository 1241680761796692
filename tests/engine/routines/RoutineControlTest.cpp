// Starting, stopping and nesting timed routines: handles, stops from anywhere (a routine stopping
// itself included), child routines, the owner going away, and routines that fail.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Gives each test a runtime with an empty scene, one object "host" carrying a plain Behaviour, and
// a sink that captures console lines. Routines write what they did and in which frame into log,
// and tests compare the whole list, so order and absence are checked too. At the fixed step, half
// a second is 30 frames.
class RoutineControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "routines"));
        rt.console().AddSink(console);
        obj = &rt.activeScene()->CreateObject("host");
        host = obj->AddComponent<Behaviour>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(test::kFrameStep);
    }
    int64_t frame() { return rt.time().frameCount; }

    Runtime rt;
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    // obj and host point into the scene held by rt and are not owned here.
    GameObject* obj = nullptr;
    Behaviour* host = nullptr;
    std::vector<std::string> log;
};

// Notes "<name> <frame>" after each wait, `waits` times, `seconds` apart.
Routine Ticker(std::string name, float seconds, int waits, const Time* time, std::vector<std::string>* log) {
    // The name is passed by value and so lives in the coroutine across its waits. time and log are
    // plain pointers and must outlive the routine.
    for (int i = 0; i < waits; ++i) {
        co_await WaitSeconds(seconds);
        log->push_back(name + " " + std::to_string(time->frameCount));
    }
}

// "a" waits once and ends at frame 30, while "b" waits twice and ends at frame 60. Checking after
// 30 frames catches one handle finished and the other still running.
TEST_F(RoutineControl, HandlesNameOneRoutineUntilItEnds) {
    RoutineHandle a = host->StartRoutine(Ticker("a", 0.5f, 1, &rt.time(), &log));
    RoutineHandle b = host->StartRoutine(Ticker("b", 0.5f, 2, &rt.time(), &log));
    EXPECT_TRUE(a);
    EXPECT_NE(a, b);
    Frames(30);
    EXPECT_FALSE(rt.routines().IsRunning(a));
    EXPECT_TRUE(rt.routines().IsRunning(b));
    Frames(30);
    EXPECT_FALSE(rt.routines().IsRunning(b));
    EXPECT_EQ(rt.routines().RunningCount(), 0u);
    host->StopRoutine(a);  // stopping a finished routine changes nothing
    EXPECT_EQ(log, (std::vector<std::string>{"a 30", "b 30", "b 60"}));
}

// The handle is passed by pointer and read at the moment of the stop, because this routine can be
// started before the one it stops and the handle is filled in later.
Routine StopAt(RoutineHandle* target, int64_t at, Behaviour* owner, const Time* time) {
    co_await WaitUntil([time, at] { return time->frameCount >= at; });
    owner->StopRoutine(*target);
}

// Stops itself after its first note; what follows up to its next wait still runs.
Routine StopSelf(RoutineHandle* self, Behaviour* owner, const Time* time, std::vector<std::string>* log) {
    // StartRoutine runs the body up to its first wait before it returns, so the caller has not yet
    // stored the handle at this point. The wait gives it time to do so.
    co_await WaitSeconds(0.5f);
    log->push_back("self " + std::to_string(time->frameCount));
    owner->StopRoutine(*self);
    log->push_back("self runs on to its next wait");
    // The routine suspends here, and because it has been stopped nothing resumes it; the line
    // after must not appear in the log.
    co_await NextFrame();
    log->push_back("self resumed after stopping itself");
}

// Stops a routine from a frame hook in one chosen frame. Cases that leave at as 0 are unaffected,
// since the frames they run are numbered from 1.
class StopInUpdate : public Behaviour {
public:
    RoutineHandle target;
    int64_t at = 0;

protected:
    void Update() override {
        if (time().frameCount == at) StopRoutine(target);
    }
};

TEST_F(RoutineControl, AStoppedRoutineNeverResumesWhoeverStopsIt) {
    // "victim" would note at frames 30 and 60; each case stops it at frame 30, before it resumes.
    enum class By { Outside, OtherRoutine, FrameHookOfItsResumeFrame, AllOfItsOwner };
    const std::vector<std::pair<std::string, By>> cases = {
        {"between frames", By::Outside},
        {"another routine", By::OtherRoutine},
        {"a frame hook of the frame it would resume in", By::FrameHookOfItsResumeFrame},
        {"stopping all of its owner's", By::AllOfItsOwner},
    };
    for (const auto& [name, by] : cases) {
        SCOPED_TRACE(name);
        log.clear();
        // The frame counter runs on from case to case, so frames are worked out from the current
        // one. The first case starts at 0 and resumes at 30; it ends at 61, so the second resumes
        // at 91.
        const int64_t resumeFrame = frame() + 30;
        RoutineHandle victim;
        // Started first, so in the victim's resume frame its step comes before the victim's.
        if (by == By::OtherRoutine) host->StartRoutine(StopAt(&victim, resumeFrame, host, &rt.time()));
        victim = host->StartRoutine(Ticker("victim", 0.5f, 2, &rt.time(), &log));
        // Another behaviour's routine on the same object is not touched by any of these stops.
        auto* other = obj->AddComponent<Behaviour>();
        RoutineHandle bystander = other->StartRoutine(Ticker("bystander", 0.5f, 2, &rt.time(), &log));
        auto* stopper = obj->AddComponent<StopInUpdate>();
        switch (by) {
            case By::Outside:
                // Stops one frame short of the resume, the last chance to act from outside before
                // the victim would write its first note.
                Frames(29);
                host->StopRoutine(victim);
                break;
            case By::OtherRoutine:
                break;
            case By::FrameHookOfItsResumeFrame:
                stopper->target = victim;
                stopper->at = resumeFrame;
                break;
            case By::AllOfItsOwner:
                Frames(29);
                host->StopAllRoutines();
                break;
        }
        // Runs up to the frame of the second note. After the 29 frames above, 31 remain; in the
        // cases that ran none yet, it is the full 60.
        Frames(static_cast<int>(resumeFrame + 30 - frame()));
        EXPECT_FALSE(rt.routines().IsRunning(victim));
        EXPECT_FALSE(rt.routines().IsRunning(bystander));  // it has finished, not been stopped
        const std::string r = std::to_string(resumeFrame), r2 = std::to_string(resumeFrame + 30);
        // Both bystander notes and none from the victim: the stop hit its target and nothing else.
        EXPECT_EQ(log, (std::vector<std::string>{"bystander " + r, "bystander " + r2}));
        // Removes this case's extra components so that the next case starts with host alone.
        stopper->Destroy();
        other->Destroy();
        Frames(1);
    }
}

TEST_F(RoutineControl, ARoutineStoppingItselfEndsAtItsNextWait) {
    // Declared before the start so that its address can go to the routine, which reads it when it
    // stops itself at frame 30.
    RoutineHandle self;
    self = host->StartRoutine(StopSelf(&self, host, &rt.time(), &log));
    // Ten frames beyond the stop, enough for the last note to appear if the routine were wrongly
    // resumed.
    Frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"self 30", "self runs on to its next wait"}));
    EXPECT_FALSE(rt.routines().IsRunning(self));
    EXPECT_EQ(rt.routines().RunningCount(), 0u);
}

Routine Child(std::string name, float seconds, const Time* time, std::vector<std::string>* log) {
    log->push_back(name + " begins " + std::to_string(time->frameCount));
    // With zero seconds there is no wait at all, so the child finishes in the step it began.
    // WaitSeconds(0) would instead put it off to the next frame.
    if (seconds > 0.0f) co_await WaitSeconds(seconds);
    log->push_back(name + " ends " + std::to_string(time->frameCount));
}

Routine Middle(const Time* time, std::vector<std::string>* log) {
    co_await Child("grandchild", 0.5f, time, log);
    log->push_back("middle ends " + std::to_string(time->frameCount));
}

// Traced from frame 0: the first wait ends in frame 1, where the instant child also begins and
// ends. The grandchild then waits 30 frames, to 31, and both Middle and this routine go on in that
// same frame. The last wait of one frame ends in 32.
Routine Parent(const Time* time, std::vector<std::string>* log) {
    co_await NextFrame();
    co_await Child("instant", 0.0f, time, log);  // finishes at once: the parent does not wait a frame
    log->push_back("parent after instant " + std::to_string(time->frameCount));
    co_await Middle(time, log);
    log->push_back("parent after middle " + std::to_string(time->frameCount));
    co_await WaitSeconds(1.0f / 60.0f);  // begun in the child's last step: counts from the next frame
    log->push_back("parent ends " + std::to_string(time->frameCount));
}

TEST_F(RoutineControl, AParentResumesInTheStepItsChildFinishes) {
    RoutineHandle h = host->StartRoutine(Parent(&rt.time(), &log));
    Frames(40);
    EXPECT_EQ(log, (std::vector<std::string>{"instant begins 1", "instant ends 1", "parent after instant 1",
                                             "grandchild begins 1", "grandchild ends 31", "middle ends 31",
                                             "parent after middle 31", "parent ends 32"}));
    EXPECT_FALSE(rt.routines().IsRunning(h));
}

TEST_F(RoutineControl, StoppingAParentEndsTheChildItAwaits) {
    // Middle has no wait before its child, so the child's first note is written inside
    // StartRoutine, while the frame count is still 0.
    RoutineHandle h = host->StartRoutine(Middle(&rt.time(), &log));
    Frames(10);
    host->StopRoutine(h);
    Frames(40);
    // Neither the child's end nor Middle's is noted, though the 40 frames go well past frame 30.
    EXPECT_EQ(log, (std::vector<std::string>{"grandchild begins 0"}));
}

Routine DeactivateOwnObject(Behaviour* owner, std::vector<std::string>* log) {
    co_await NextFrame();
    // Deactivating the object ends its routines, this one included, but code that is already
    // running continues until it next suspends.
    owner->gameObject().SetActive(false);
    log->push_back("runs on to its next wait");
    co_await NextFrame();
    log->push_back("resumed on an inactive object");
}

TEST_F(RoutineControl, RoutinesEndWithTheirOwner) {
    enum class Gone { ObjectDestroyed, BehaviourDestroyed, ObjectDeactivatedByTheRoutine };
    const std::vector<std::pair<std::string, Gone>> cases = {
        {"object destroyed", Gone::ObjectDestroyed},
        {"behaviour destroyed alone", Gone::BehaviourDestroyed},
        {"object deactivated by the routine itself", Gone::ObjectDeactivatedByTheRoutine},
    };
    for (const auto& [name, gone] : cases) {
        SCOPED_TRACE(name);
        log.clear();
        // Each case gets its own object, so losing it leaves host untouched.
        GameObject& o = rt.activeScene()->CreateObject("owner");
        auto* b = o.AddComponent<Behaviour>();
        RoutineHandle h;
        switch (gone) {
            case Gone::ObjectDestroyed:
                h = b->StartRoutine(Ticker("ticker", 0.5f, 2, &rt.time(), &log));
                // Ten frames are fewer than the 30 of the first wait, so the owner goes while the
                // routine is suspended and has noted nothing.
                Frames(10);
                o.Destroy();
                break;
            case Gone::BehaviourDestroyed:
                h = b->StartRoutine(Ticker("ticker", 0.5f, 2, &rt.time(), &log));
                Frames(10);
                b->Destroy();
                break;
            case Gone::ObjectDeactivatedByTheRoutine:
                h = b->StartRoutine(DeactivateOwnObject(b, &log));
                break;
        }
        // Long enough to pass both notes the ticker would have written, at 30 and 60 frames after
        // its start.
        Frames(70);
        EXPECT_FALSE(rt.routines().IsRunning(h));
        if (gone == Gone::ObjectDeactivatedByTheRoutine) {
            EXPECT_EQ(log, (std::vector<std::string>{"runs on to its next wait"}));
            // In this case the object was merely deactivated and still exists, so it is destroyed
            // here.
            o.Destroy();
            Frames(1);
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    EXPECT_EQ(rt.routines().RunningCount(), 0u);
}

TEST_F(RoutineControl, AnInactiveObjectStartsNoRoutine) {
    obj->SetActive(false);
    // A zero wait would end in the very next frame, so the five frames below suffice to show that
    // the routine never began.
    RoutineHandle h = host->StartRoutine(Ticker("never", 0.0f, 1, &rt.time(), &log));
    EXPECT_FALSE(h);
    EXPECT_TRUE(console->Contains("\"host\" is inactive"));
    // Reactivating the object must not start the refused routine after all; the request was
    // dropped, not postponed.
    obj->SetActive(true);
    Frames(5);
    EXPECT_TRUE(log.empty());
}

Routine Throws(const Time* time, std::vector<std::string>* log) {
    co_await WaitSeconds(0.5f);
    log->push_back("throws " + std::to_string(time->frameCount));
    throw std::runtime_error("the pan caught fire");
}

Routine WaitsOnAThrowingCondition(std::vector<std::string>* log) {
    // Here the exception comes from the condition while the routine is suspended, not from the
    // routine's own body. It has to end the routine all the same.
    co_await WaitUntil([]() -> bool { throw std::runtime_error("no such counter"); });
    log->push_back("resumed past a failed condition");
}

// Two routines fail in different ways beside a healthy one. The thrower was started before the
// ticker, so its note comes first in frame 30, and its exception must not keep the ticker from its
// step in that frame.
TEST_F(RoutineControl, AFailingRoutineEndsWithAConsoleLineAndTheOthersRunOn) {
    RoutineHandle thrower = host->StartRoutine(Throws(&rt.time(), &log));
    RoutineHandle condition = host->StartRoutine(WaitsOnAThrowingCondition(&log));
    host->StartRoutine(Ticker("ticker", 0.5f, 2, &rt.time(), &log));
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"throws 30", "ticker 30", "ticker 60"}));
    EXPECT_FALSE(rt.routines().IsRunning(thrower));
    EXPECT_FALSE(rt.routines().IsRunning(condition));
    // The text of each exception has to reach the console, or the cause of the failure would be
    // lost.
    EXPECT_TRUE(console->Contains("the pan caught fire"));
    EXPECT_TRUE(console->Contains("no such counter"));
}

}  // namespace
}  // namespace fizz
