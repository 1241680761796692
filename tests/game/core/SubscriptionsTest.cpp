// A listener's subscriptions as one member: ended all at once by Clear or destruction, whatever
// became of the lists meanwhile; and the callback lists' snapshot rule when a raise ends them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/CallbackList.h"
#include "game/core/Subscriptions.h"

namespace fizz {
namespace {

struct SubscriptionListener {
    SubscriptionListener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    std::string name;
    std::vector<std::string>* log;
    Subscriptions subscriptions;
    void Hit() { log->push_back(name); }
    void HitWith(int n) { log->push_back(name + std::to_string(n)); }
};

TEST(Subscriptions, ClearAndDestructionEndEveryOneOfThemAndOnlyThem) {
    std::vector<std::string> log;
    CallbackList<> a;
    CallbackList<int> b;
    SubscriptionListener stays{"stays", &log};
    a.Subscribe(&stays, &SubscriptionListener::Hit);
    {
        SubscriptionListener l{"L", &log};
        l.subscriptions.Add(a, &l, &SubscriptionListener::Hit);
        l.subscriptions.Add(b, &l, &SubscriptionListener::HitWith);
        l.subscriptions.Add(a, Handler<>::Make(&l, 7, [&log] { log.push_back("free"); }));
        a.Raise();
        b.Raise(3);
        EXPECT_EQ(log, (std::vector<std::string>{"stays", "L", "free", "L3"}));

        l.subscriptions.Clear();
        EXPECT_TRUE(l.subscriptions.Empty());
        EXPECT_EQ(a.Count(), 1u);
        EXPECT_EQ(b.Count(), 0u);
        l.subscriptions.Clear();  // twice is harmless

        // Subscribing again after a clear works as the first time; destruction ends these.
        l.subscriptions.Add(b, &l, &SubscriptionListener::HitWith);
        EXPECT_EQ(b.Count(), 1u);
    }
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(b.Count(), 0u);
    log.clear();
    a.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"stays"}));
}

TEST(Subscriptions, EndsTheEntryItMadeNotAnEqualOneMadeByHand) {
    std::vector<std::string> log;
    CallbackList<> list;
    SubscriptionListener l{"L", &log};
    l.subscriptions.Add(list, &l, &SubscriptionListener::Hit);
    list.Subscribe(&l, &SubscriptionListener::Hit);  // a duplicate, by hand
    l.subscriptions.Clear();
    EXPECT_EQ(list.Count(), 1u);
    list.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"L"}));
}

TEST(Subscriptions, AListGoneFirstIsSkipped) {
    std::vector<std::string> log;
    SubscriptionListener l{"L", &log};
    {
        CallbackList<> shortLived;
        l.subscriptions.Add(shortLived, &l, &SubscriptionListener::Hit);
    }
    l.subscriptions.Clear();
    EXPECT_TRUE(l.subscriptions.Empty());
}

// A handler that ends every subscription of the listeners, itself included, in the middle of a
// raise: the raise still calls those it had not reached (they were in its snapshot), a raise
// begun afterwards, even inside the first, calls none of them, and a listener that subscribes
// again during the raise is first heard by the next one.
TEST(Subscriptions, EndingDuringARaiseKeepsThatRaisesSnapshot) {
    std::vector<std::string> log;
    CallbackList<> list;
    SubscriptionListener first{"first", &log}, second{"second", &log};
    bool nested = false;
    first.subscriptions.Add(list, Handler<>::Make(&first, 1, [&] {
        log.push_back("first");
        first.subscriptions.Clear();
        second.subscriptions.Clear();
        second.subscriptions.Add(list, &second, &SubscriptionListener::Hit);
        if (!nested) {
            nested = true;
            log.push_back("nested:");
            list.Raise();  // begun after the clear: only the new subscription of `second`
            log.push_back(":nested");
        }
    }));
    second.subscriptions.Add(list, &second, &SubscriptionListener::Hit);
    list.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "nested:", "second", ":nested", "second"}));
    EXPECT_EQ(list.Count(), 1u);
    log.clear();
    list.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

}  // namespace
}  // namespace fizz
