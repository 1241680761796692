// The shop, the boosts and the rich visitor as the player sees them, rendered off screen: the
// shop screen open with its offers, a running boost's countdown, and the rich visitor's offer
// opened by a tap on the visitor. FIZZ_TEST_SHOT=PREFIX writes each picture as PREFIX-NAME.png.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "apps/client/ui/CanvasLayout.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/boosts/MonetizationManager.h"
#include "tests/client/Rgb.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

class ShopAndBoostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ClientOptions options = OffScreenOptions(1, glm::ivec2{270, 480}, 1);  // small: software rendering in CI
        app::RunError error;
        if (!session.Open(options, error)) GTEST_SKIP() << "the client cannot start here: " << error.message;
        RemoveDailyBonus(session.runtime());
    }

    void Run(int frames, const char* shotName) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
        pixels = session.Pixels();
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT"))
            WritePng(fmt::format("{}-{}.png", shot, shotName), session.screen().x, session.screen().y, pixels);
    }
    void Play(const std::string& events) {
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(InputScript::Parse("test", R"({"events": [)" + events + "]}", 60.0, script, errors));
        session.SetScript(std::move(script));
    }
    // The pixel at a point of the interface given in reference units from the screen's centre.
    Rgb AtInterface(glm::vec2 fromCentre) {
        const glm::ivec2 size = session.screen();
        const float scale = ScreenScale(*Object("shopCanvas").GetComponent<Canvas>(), size);
        const int x = size.x / 2 + static_cast<int>(fromCentre.x * scale);
        const int y = size.y / 2 - static_cast<int>(fromCentre.y * scale);
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    GameObject& Object(const std::string& id) {
        GameObject* o = session.runtime().activeScene()->FindByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    std::string Text(const std::string& id) { return Object(id).GetComponent<Label>()->text; }

    ClientSession session;
    std::vector<uint8_t> pixels;
};

TEST_F(ShopAndBoostsTest, TheShopButtonOpensTheScreenWithEveryOfferAndItsPrice) {
    Play(fmt::format(R"({{"frame": {}, "press": "shopButton"}})", session.framesRun() + 5));
    Run(30, "shop");
    ASSERT_TRUE(Object("shopScreen").activeSelf());
    const char* offers[] = {"WorkerSpeed", "CustomerSpeed", "BurgerProfit", "FriesProfit", "ColaProfit", "FriesSpeed"};
    for (const char* key : offers) {
        SCOPED_TRACE(key);
        const std::string id = std::string("shopOffer") + key;
        EXPECT_TRUE(Object(id).activeInHierarchy());
        EXPECT_FALSE(Text(id + "Title").empty());
        EXPECT_FALSE(Text(id + "Text").empty());
        EXPECT_FALSE(Text(id + "Price").empty());
    }
    EXPECT_EQ(Text("shopOfferWorkerSpeedPrice"), "250");
    // The first offer's cream card, under its icon, and the shop's brown panel beside it.
    EXPECT_LE(AtInterface({-360, 432}).DistanceTo({255, 248, 225}), 12);
    EXPECT_LE(AtInterface({-475, 0}).DistanceTo({93, 64, 55}), 12);
}

TEST_F(ShopAndBoostsTest, ARunningBoostShowsItsTicketAndCountdown) {
    Play(fmt::format(R"({{"frame": {}, "press": "speedBoostFree"}})", session.framesRun() + 5));
    Run(65, "boost");
    EXPECT_TRUE(Object("speedBoostTicket").activeSelf());
    EXPECT_TRUE(Object("speedBoostTime").activeSelf());
    EXPECT_FALSE(Object("speedBoostIdle").activeSelf());
    EXPECT_EQ(Text("speedBoostTime"), "00:58");
    EXPECT_FALSE(Object("speedBoostFree").activeSelf());
    EXPECT_TRUE(Object("speedBoostAd").activeSelf());
    EXPECT_EQ(session.runtime().time().timeScale(), 1.5f);
}

TEST_F(ShopAndBoostsTest, ATapOnTheRichVisitorOpensItsOfferWithTheGift) {
    auto* rich = session.runtime().activeScene()->FindByFileId("richManager")->GetComponent<MonetizationManager>();
    rich->timer = MonetizationManager::TimetoShow - 0.5f;  // the visitor comes in half a second
    Run(45, "rich-arrived");
    GameObject& visitor = Object("richVisitor");
    ASSERT_TRUE(visitor.activeSelf());
    const glm::vec3 at = Camera::main()->WorldToScreenPoint(visitor.transform().position() + glm::vec3(0, 1.0f, 0));
    Play(fmt::format(R"({{"frame": {}, "tap": [{}, {}]}})", session.framesRun() + 3, at.x, at.y));
    Run(15, "rich");
    ASSERT_TRUE(Object("richPanel").activeSelf()) << "the tap did not reach the visitor";
    // Three times the three first upgrade prices (50, 80 and 120).
    EXPECT_EQ(Text("richAmount"), "750");
    EXPECT_LE(AtInterface({-400, 0}).DistanceTo({78, 52, 46}), 12) << "the offer's panel";
}

}  // namespace
}  // namespace fizz::client
