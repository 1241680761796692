// The notices: a message shows on the first free panel, fades in, holds, fades out and frees the
// panel 2.6 seconds later; with every panel busy a message is dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Builds a panel that is inactive and fully transparent, with its label in a child named after it,
// so that "n0" owns "n0Text". The text lookup in the fixture relies on that naming.
json NoticePanel(const std::string& id) {
    return {{"id", id},
            {"active", false},
            {"behaviours",
             {{{"type", "OpacityGroup"}, {"fields", {{"alpha", 0}}}},
              {{"type", "UpgradeNotifyPanel"}, {"fields", {{"tmMessage", "@" + id + "Text"}}}}}},
            {"children", {{{"id", id + "Text"}, {"behaviours", {{{"type", "Label"}}}}}}}};
}

class NoticeTest : public ::testing::Test {
protected:
    // Lists the panels as n0, n1, n2, which is also the order in which the tests expect free ones
    // to be taken.
    void SetUp() override {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        json scene = {{"objects",
                       {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
                        {{"id", "ui"},
                         {"behaviours",
                          {{{"type", "InGameUIHandler"}, {"fields", {{"panels", {"@n0", "@n1", "@n2"}}}}}}},
                         {"children", {NoticePanel("n0"), NoticePanel("n1"), NoticePanel("n2")}}}}}};
        ASSERT_TRUE(test::LoadScene(*rt, scene, "notices", 1));
    }
    // Takes a point in time counted from the start of the test, not a duration, so calls must use
    // rising values. The half step of tolerance keeps rounding in the summed clock from adding an
    // extra frame.
    void Until(float seconds) {
        while (clock + test::kFrameStep * 0.5f < seconds) {
            rt->Frame(test::kFrameStep);
            clock += test::kFrameStep;
        }
    }
    GameObject& Panel(int i) { return *rt->activeScene()->FindByFileId("n" + std::to_string(i)); }
    float Alpha(int i) { return Panel(i).GetComponent<OpacityGroup>()->alpha; }
    std::string Text(int i) {
        return rt->activeScene()->FindByFileId("n" + std::to_string(i) + "Text")->GetComponent<Label>()->text;
    }
    // One character per panel, first panel first: "011" means that only panel 0 is free.
    std::string Busy() {
        std::string out;
        for (int i = 0; i < 3; ++i) out += Panel(i).activeSelf() ? '1' : '0';
        return out;
    }

    std::unique_ptr<Runtime> rt;
    // Counts only the frames run by Until; a frame run directly would put it behind the runtime.
    float clock = 0.0f;
};

TEST_F(NoticeTest, ANoticeFadesInHoldsFadesOutAndFreesItsPanel) {
    EventManager::Instance()->NotificationCalled("Tables shine!");
    EXPECT_EQ(Busy(), "100");
    EXPECT_EQ(Text(0), "Tables shine!");  // at once, before the fade
    // The notice is raised at time 0, so each entry is also the age of the notice. The bounds
    // during a fade are wide, which keeps the check independent of the easing curve. At 2.55 s the
    // alpha may already be 0, but the panel is still taken.
    const struct {
        float at;
        bool active;
        float minAlpha, maxAlpha;
    } timeline[] = {
        {0.15f, true, 0.01f, 0.99f},                              // fading in
        {0.35f, true, 1.0f, 1.0f},                                // in
        {2.25f, true, 1.0f, 1.0f},                                // held
        {2.45f, true, 0.01f, 0.99f},                              // fading out
        {2.55f, true, 0.0f, 0.99f},  {2.70f, false, 0.0f, 0.0f},  // released
    };
    for (const auto& step : timeline) {
        Until(step.at);
        SCOPED_TRACE(step.at);
        EXPECT_EQ(Panel(0).activeSelf(), step.active);
        EXPECT_GE(Alpha(0), step.minAlpha);
        EXPECT_LE(Alpha(0), step.maxAlpha);
    }
}

TEST_F(NoticeTest, WithEveryPanelBusyANoticeIsDroppedAndAFreedPanelIsTakenAgainFirst) {
    EventManager& bus = *EventManager::Instance();
    // This notice frees panel 0 at 2.6 s, while the two raised at 1.0 s hold theirs until 3.6 s.
    // At 2.7 s only panel 0 is free, so "five" goes there and ends at 5.3 s, just before the last
    // check.
    bus.NotificationCalled("one");
    Until(1.0f);
    bus.NotificationCalled("two");
    bus.NotificationCalled("three");
    EXPECT_EQ(Busy(), "111");
    bus.NotificationCalled("four");  // dropped
    // The dropped message must not overwrite the text of a panel in use either.
    EXPECT_EQ(Text(0) + Text(1) + Text(2), "onetwothree");
    Until(2.7f);
    EXPECT_EQ(Busy(), "011");
    bus.NotificationCalled("five");
    EXPECT_EQ(Busy(), "111");
    EXPECT_EQ(Text(0), "five");
    Until(5.4f);
    EXPECT_EQ(Busy(), "000");
}

}  // namespace
}  // namespace fizz
