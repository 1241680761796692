// The shell's screens: the panels and cameras at the level events, the pack shop (and its last
// pack), the completed panel's multiplier and claim, the menu panels' close, the reminder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/shell/LevelData.h"
#include "game/shell/MobileNatification.h"
#include "game/shell/UICompleted.h"
#include "game/shell/UIMainMenu.h"
#include "game/shell/UIManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Objects start in the state opposite to the one the tests expect later: reward panel, shop button
// and UI camera on, in-game panel and game camera off. A switch that did nothing would therefore
// be noticed. The completed panel starts inactive, so its opening code runs only when a test
// activates it.
const json kScreensScene = json::parse(R"({"objects": [
  {"id": "bus", "behaviours": [{"type": "EventManager"}]},
  {"id": "data", "behaviours": [{"type": "LevelData", "fields": {"MyHavePackMax": 2}}]},
  {"id": "camGame", "active": false},
  {"id": "camUI"},
  {"id": "manager", "behaviours": [{"type": "GameManager", "fields": {"datas": "@data", "cameraInGame": "@camGame", "cameraUI": "@camUI"}}]},
  {"id": "reward"}, {"id": "inGame", "active": false}, {"id": "shopButton"},
  {"id": "pack0", "active": false}, {"id": "pack1", "active": false}, {"id": "pack2", "active": false}, {"id": "pack3", "active": false},
  {"id": "claimCar"}, {"id": "noThanks"},
  {"id": "ui", "behaviours": [{"type": "UIManager", "fields": {"RewardPanel": "@reward", "InGamePanel": "@inGame",
    "ShopButton": "@shopButton", "packUI": ["@pack0", "@pack1", "@pack2", "@pack3"], "ClaimNewCar": "@claimCar",
    "NoThanksBTN": "@noThanks"}}]},
  {"id": "settingPanel", "active": false}, {"id": "shopPanel", "active": false},
  {"id": "menu", "behaviours": [{"type": "UIMainMenu", "fields": {"SettingPanel": "@settingPanel", "ShopPanel": "@shopPanel"}}]},
  {"id": "completed", "active": false, "behaviours": [{"type": "UICompleted", "fields": {"UIClaim": "@claim", "UIThanks": "@thanks",
    "inGameMultiplierCoin": "@claimText"}}], "children": [
    {"id": "claim", "active": false}, {"id": "thanks", "active": false},
    {"id": "claimText", "behaviours": [{"type": "Label"}]},
    {"id": "multipliers", "behaviours": [{"type": "OriginMultiplierUI", "fields": {"CompletedUI": "@completed"}}]}]},
  {"id": "reminder", "behaviours": [{"type": "MobileNatification"}]}
]})");

class ScreensTest : public ::testing::Test {
protected:
    // The manual clock makes the reminder times exact, and the recorders are installed before the
    // load so that a reminder sent at scene start is caught. The one frame afterwards lets the
    // behaviours finish starting before a test looks at them.
    void SetUp() override {
        RuntimeOptions options;
        options.prefs = prefs;
        options.registerTypes = RegisterGameTypes;
        options.clock = clock;
        rt = std::make_unique<Runtime>(options);
        notifications = Services::Install(*rt, Services::CreateRecording(rt->console())).Recorders()->notifications;
        ASSERT_TRUE(test::LoadScene(*rt, kScreensScene, "screens", 1));
        test::RunFrames(*rt, 1);
        data = test::Find<LevelData>(*rt, "data");
    }
    // Reads the object's own flag and ignores its parents, so a child of an inactive panel can
    // still count as shown.
    bool Shown(const char* id) { return rt->activeScene()->FindByFileId(id)->activeSelf(); }
    void Run(float seconds) { test::RunFrames(*rt, static_cast<int>(seconds * 60.0f + 0.5f)); }

    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Runtime> rt;
    RecordingNotifications* notifications = nullptr;
    LevelData* data = nullptr;
};

TEST_F(ScreensTest, TheLevelEventsSwitchPanelsAndCameras) {
    // The packs owned so far show from the start: 0 to MyHavePackMax.
    EXPECT_TRUE(Shown("pack0") && Shown("pack1") && Shown("pack2"));
    // MyHavePackMax is 2 in this scene, so index 3 is the first pack not yet owned.
    EXPECT_FALSE(Shown("pack3"));
    EventManager::Instance()->PrepareLevel();
    EXPECT_FALSE(Shown("reward"));
    EXPECT_TRUE(Shown("inGame"));
    EXPECT_TRUE(Shown("camGame"));
    EXPECT_FALSE(Shown("camUI"));
    EventManager::Instance()->Level_Complete();
    EXPECT_FALSE(Shown("shopButton"));
}

TEST_F(ScreensTest, ANewPackRaisesTheHighestPackUntilTheLastAndPreparesTheLevelASecondLater) {
    // Declared before the subscription that refers to it, so it is destroyed after it.
    int preparations = 0;
    Subscriptions watch;
    watch.Add(EventManager::Instance()->OnPrepareLevel, Handler<>::Make(this, 0, [&] { ++preparations; }));
    UIManager& ui = *UIManager::Instance();
    struct Case {
        int32_t packMaxBefore, packMaxAfter;
    };
    // packUI holds four packs (0 to 3): from 3 on there is no further pack to unlock.
    for (const Case& c : {Case{2, 3}, Case{3, 3}, Case{7, 7}}) {
        SCOPED_TRACE(c.packMaxBefore);
        data->MyHavePackMax = c.packMaxBefore;
        data->MyHavePack = 0;
        // Cleared for each case. The 1.05 seconds run per case let its delayed preparation arrive
        // before the next case begins.
        preparations = 0;
        ui.GetNewCar();
        // 2 rises to 3, the last index of packUI. 3 stays, and 7 stays as well: a value beyond the
        // list is neither raised nor brought back down.
        EXPECT_EQ(data->MyHavePackMax, c.packMaxAfter);
        // Read before any frame has run, so the new pack must be saved at once and not together
        // with the delayed preparation.
        EXPECT_EQ(prefs->GetInt("MyHavePackMax", -1), c.packMaxAfter);
        EXPECT_EQ(prefs->GetInt("MyHavePack", -1), 1);
        EXPECT_FALSE(Shown("claimCar"));
        EXPECT_FALSE(Shown("noThanks"));
        // 57 frames, just short of the second. The 6 frames that follow make 63 and take the wait
        // past 60, so the delay is checked from both sides.
        Run(0.95f);
        EXPECT_EQ(preparations, 0);
        Run(0.1f);
        EXPECT_EQ(preparations, 1);
    }
}

TEST_F(ScreensTest, OnlyTheThreeOfferedFactorsMultiplyAndTheClaimAddsTheCoins) {
    rt->activeScene()->FindByFileId("completed")->SetActive(true);
    EXPECT_TRUE(Shown("claim") && Shown("thanks"));
    auto& completed = *UICompleted::Instance();
    auto& multipliers = *test::Find<OriginMultiplierUI>(*rt, "multipliers");
    auto text = [&] { return test::Find<Label>(*rt, "claimText")->text; };
    data->InGameCoin = 40.0f;  // coins of this level (each level preparation clears them)
    multipliers.Mutliply2_5();
    EXPECT_EQ(completed.multi, 100.0f);
    EXPECT_EQ(text(), "+$ 100");
    // 2 lies between the offered factors and is refused all the same, so the check is for the
    // exact factors and not for a range. The earlier result of 100 has to stay, in the field and
    // in the label.
    for (float other : {2.0f, 1.0f, 0.0f, -1.5f}) {
        SCOPED_TRACE(other);
        completed.Multiplier(other);
        EXPECT_EQ(completed.multi, 100.0f);
        EXPECT_EQ(text(), "+$ 100");
    }
    multipliers.Mutliply1_5();
    // 40 times 1.5 is 60. Building on the earlier result of 100 would give 150, so each factor
    // applies to the level's coins afresh.
    EXPECT_EQ(text(), "+$ 60");
    multipliers.Mutliply3();
    EXPECT_EQ(text(), "+$ 120");

    completed.GetClaim();
    EXPECT_FALSE(Shown("claim") || Shown("thanks"));
    Run(3.1f);  // one second, then the coin animation's two
    // FakeCoin receives the claim first, as the target, and Coin then counts up to it. That is why
    // Coin is checked only after the second wait.
    EXPECT_EQ(data->FakeCoin, 120.0f);
    Run(2.1f);
    // The fallback of -1 cannot be mistaken for a saved amount, so the check fails if the key was
    // never written.
    EXPECT_EQ(prefs->GetFloat("FakeCoin", -1.0f), 120.0f);  // counted up and saved
    EXPECT_EQ(data->Coin, 120.0f);
    EXPECT_FALSE(Shown("completed"));
}

TEST_F(ScreensTest, APanelClosedWhileOpeningEndsClosed) {
    UIMainMenu& menu = *test::Find<UIMainMenu>(*rt, "menu");
    menu.SettingButon();
    // Short enough that the panel is still opening when it is closed. The 0.6 seconds afterwards
    // give a leftover opening step time to show the panel again, which must not happen.
    Run(0.2f);
    menu.ClosePanel();
    Run(0.6f);
    EXPECT_FALSE(Shown("settingPanel"));
    // ClosePanel is not told which panel to close, so the one that was never opened is checked
    // too.
    EXPECT_FALSE(Shown("shopPanel"));
}

TEST_F(ScreensTest, EverySceneStartLeavesOneMoreReminderAMinuteLater) {
    // This first reminder comes from the scene that SetUp loaded.
    ASSERT_EQ(notifications->sent.size(), 1u);
    clock->Set(clock->NowUtcSeconds() + 30);
    // Loads into the same runtime, so the recorder keeps the first reminder and the second is
    // added to it. The data pointer from SetUp belongs to the earlier scene and is not used after
    // this.
    ASSERT_TRUE(test::LoadScene(*rt, kScreensScene, "screens", 1));
    test::RunFrames(*rt, 1);
    ASSERT_EQ(notifications->sent.size(), 2u);
    for (const auto& sent : notifications->sent) {
        EXPECT_EQ(sent.channelId, "channel_id");
        EXPECT_EQ(sent.notification.title, "Fizzwright!");
        EXPECT_EQ(sent.notification.text, "Play a game");
        EXPECT_EQ(sent.notification.smallIcon, "icon_1");
    }
    EXPECT_EQ(notifications->sent[1].notification.fireTime - notifications->sent[0].notification.fireTime,
              std::chrono::seconds(30));
    // Taking off the 30 seconds added above gives the time of the first start. The reminders are
    // thus due 60 and 90 seconds after it, each a minute after its own scene start.
    const auto firstStart = std::chrono::system_clock::time_point(std::chrono::seconds(clock->NowUtcSeconds() - 30));
    EXPECT_EQ(notifications->sent[0].notification.fireTime, firstStart + std::chrono::minutes(1));
    EXPECT_EQ(notifications->channels.back(),
              (NotificationChannel{"channel_id", "Default Channel", "Generic notifications", 3}));
}

}  // namespace
}  // namespace fizz
