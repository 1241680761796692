// The queue, events, tasks and random streams that every service provider is built on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"
#include "engine/services/ServiceEvent.h"
#include "engine/services/ServiceTask.h"

namespace fizz {
namespace {

// Pins down the timing rules of the queue, events, tasks and random streams. Posted work runs only
// inside Advance, ordered by due time and then by posting, and work posted during an Advance waits
// for the next one. Tasks build on this: completing one posts its continuations to the queue, so
// callers never see them run inside their own call. Events instead call their handlers directly
// within Raise.
TEST(CallbackQueue, RunsDueWorkByDueTimeThenPostingOrder) {
    CallbackQueue queue;
    std::vector<std::string> ran;
    queue.Post(2.0, [&] { ran.push_back("late"); });
    queue.Post(1.0, [&] { ran.push_back("first"); });
    queue.Post(1.0, [&] { ran.push_back("second"); });
    queue.Post(0.0, [&] { ran.push_back("now"); });
    EXPECT_TRUE(ran.empty()) << "posting never runs anything";

    queue.Advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    queue.Advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "first", "second"}));
    // The clock reads 1.999 s, just short of the work due at 2 s.
    queue.Advance(0.999);
    EXPECT_EQ(ran.size(), 3u);
    queue.Advance(0.001);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_DOUBLE_EQ(queue.Now(), 2.0);
}

TEST(CallbackQueue, WorkPostedWhileAdvancingWaitsForTheNextAdvance) {
    CallbackQueue queue;
    int runs = 0;
    // The lambda posts itself again through its own name, which is why it is a std::function and
    // not auto.
    std::function<void()> again = [&] {
        ++runs;
        queue.Post(0.0, again);
    };
    queue.Post(0.0, again);
    // The repost has no delay and is already due, yet it waits; if Advance ran it in the same
    // call, the loop would never end.
    queue.Advance(1.0);
    EXPECT_EQ(runs, 1);
    queue.Advance(0.0);
    EXPECT_EQ(runs, 2);
}

TEST(CallbackQueue, CancelledWorkNeverRuns) {
    CallbackQueue queue;
    int owner = 0;
    std::vector<std::string> ran;
    const auto a = queue.Post(1.0, [&] { ran.push_back("a"); });
    // The last argument tags the work with an owner, so CancelOwnedBy can drop it without its id.
    queue.Post(
        1.0, [&] { ran.push_back("owned"); }, &owner);
    queue.Post(1.0, [&] { ran.push_back("kept"); });
    EXPECT_TRUE(queue.Cancel(a));
    // A second cancel of the same id finds nothing and returns false.
    EXPECT_FALSE(queue.Cancel(a));
    queue.CancelOwnedBy(&owner);
    queue.Advance(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

TEST(ServiceEvent, AHandlerRemovedDuringARaiseIsNotCalledAndOneAddedWaits) {
    ServiceEvent<std::string> event;
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures it by reference, and filled in once the
    // second handler has its id.
    ServiceEvent<std::string>::Id second = 0;
    event.Add([&](const std::string& s) {
        calls.push_back("first " + s);
        event.Remove(second);
        event.Add([&](const std::string& t) { calls.push_back("added " + t); });
    });
    second = event.Add([&](const std::string& s) { calls.push_back("second " + s); });
    event.Raise("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"first x"}));
    // The next raise calls the one added during the last, after the first (which adds another).
    calls.clear();
    event.Raise("y");
    EXPECT_EQ(calls, (std::vector<std::string>{"first y", "added y"}));
    // The first raise removes one handler and adds one, leaving two; the second finds nothing to
    // remove and adds another, making three.
    EXPECT_EQ(event.Count(), 3u);
}

TEST(ServiceTask, ContinuationsRunFromALaterAdvanceAfterCompletion) {
    auto queue = std::make_shared<CallbackQueue>();
    TaskCompletion completion(queue);
    const ServiceTask task = completion.Task();
    std::vector<std::string> ran;
    task.ContinueWith(
        [&](const ServiceTask& t) { ran.push_back(t.IsFaulted() ? "failed " + t.Error() : "ok"); });
    queue->Advance(1.0);
    EXPECT_TRUE(ran.empty());

    completion.Fail("no network");
    EXPECT_TRUE(ran.empty()) << "completing never runs a continuation inside the call";
    queue->Advance(0.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"failed no network"}));

    // A continuation attached after completion also waits for an Advance.
    task.ContinueWith([&](const ServiceTask&) { ran.push_back("late"); });
    EXPECT_EQ(ran.size(), 1u);
    queue->Advance(0.0);
    EXPECT_EQ(ran.back(), "late");
}

TEST(ServiceTask, ContinuationsAreDroppedWhenTheQueueIsGone) {
    auto queue = std::make_shared<CallbackQueue>();
    TaskCompletion completion(queue);
    bool ran = false;
    completion.Task().ContinueWith([&](const ServiceTask&) { ran = true; });
    // Gives up the test's pointer to the queue. Succeed then has nowhere to post the continuation,
    // but still records the status.
    queue.reset();
    completion.Succeed();
    EXPECT_FALSE(ran);
    EXPECT_EQ(completion.Task().Status(), TaskStatus::Succeeded);
}

TEST(RandomSource, ASeedGivesTheSameNumbersOnEveryPlatform) {
    auto a = SeededRandom(1);
    auto b = SeededRandom(1);
    // mt19937's first output for seed 1 is 1791095845; its top 24 bits over 2^24.
    EXPECT_FLOAT_EQ(a(), 6996468.0f / 16777216.0f);
    // Draws once from b to match the draw from a above, so the loop compares the same positions in
    // both streams.
    b();
    for (int i = 0; i < 1000; ++i) {
        const float v = a();
        ASSERT_EQ(v, b());
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    auto seq = SequenceRandom({0.25f, 0.75f});
    // Calls inside braces run from left to right, so the order is fixed; the third wraps round to
    // the first value.
    EXPECT_EQ((std::vector<float>{seq(), seq(), seq()}), (std::vector<float>{0.25f, 0.75f, 0.25f}));
}

}  // namespace
}  // namespace fizz
