// A fresh game in a wide window (960x540) played by taps only: the opening panel's "Open" is on
// screen and a tap on it opens the restaurant; then the counter and every pad and marker that shows
// stand inside the window, and a tap on the burger pad and one on the panel's buy button level it up.
// The shop, taller than a wide window at the interface's scale, shows whole and closes by a tap.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "apps/client/ui/CanvasLayout.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"
#include "game/progression/UnlockerBaseClass.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

constexpr glm::ivec2 kWideWindow{960, 540};

class LandscapeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ClientOptions options = OffScreenOptions(1, kWideWindow, 2);
        app::RunError error;
        if (!session.Open(options, error)) GTEST_SKIP() << "the client cannot start here: " << error.message;
        RemoveDailyBonus(session.runtime());
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) {
            WritePng(fmt::format("{}-landscape-{}.png", shot, session.framesRun()), session.screen().x,
                     session.screen().y, session.Pixels());
        }
    }
    GameObject* Object(const char* id) { return session.runtime().activeScene()->FindByFileId(id); }

    // Where the last frame drew the button on `id`, in pixels from the bottom left; none when it
    // was not laid out as pressable.
    bool DrawnButton(const char* id, glm::vec2& min, glm::vec2& max) {
        const Button* button = Object(id) ? Object(id)->GetComponent<Button>() : nullptr;
        for (const ButtonRegion& region : session.buttons()) {
            if (region.button != button) continue;
            auto pixel = [&](glm::vec2 p) {
                const glm::vec4 clip = region.layerToClip * glm::vec4(p, 0.0f, 1.0f);
                return (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * glm::vec2(session.screen());
            };
            min = pixel(region.min);
            max = pixel(region.min + region.size);
            return true;
        }
        return false;
    }
    // A tap in a few frames; `first` events (JSON, each followed by a comma) go before it.
    void Tap(glm::vec2 at, const std::string& first = "") {
        InputScript script;
        std::vector<std::string> errors;
        ASSERT_TRUE(InputScript::Parse("test", fmt::format(R"({{"events": [{}{{"frame": {}, "tap": [{}, {}]}}]}})",
                                                           first, session.framesRun() + 8, at.x, at.y),
                                       60.0, script, errors))
            << (errors.empty() ? "" : errors.front());
        session.SetScript(std::move(script));
    }
    static bool Inside(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
    glm::vec2 OnScreen(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }

    ClientSession session;
};

TEST_F(LandscapeWindowTest, AFreshGameOpensByATapOnOpenAndItsRestaurantPlaysByTaps) {
    Run(2);
    glm::vec2 min, max;
    ASSERT_TRUE(DrawnButton("openButton", min, max)) << "the opening panel's button is not laid out";
    const glm::vec2 window(kWideWindow);
    EXPECT_TRUE(Inside(min, {0, 0}, window) && Inside(max, {0, 0}, window))
        << "\"Open\" is drawn at " << min.x << "," << min.y << " to " << max.x << "," << max.y;
    Tap(0.5f * (min + max));  // where its label is drawn
    Run(12);
    EXPECT_FALSE(Object("openPanel")->activeInHierarchy()) << "the tap on \"Open\" did not close the panel";
    EXPECT_TRUE(Object("customerStand")->activeSelf()) << "the restaurant did not open";
    EXPECT_EQ(Object("openRestaurant")->GetComponent<UnlockerBaseClass>()->State(), 1);

    // Back at the fitted view once the two-second zoom is over, and on until the burger pad shows.
    Run(150);
    for (int second = 0; second < 60 && !Object("burgerBadge")->activeInHierarchy(); ++second) Run(60);
    ASSERT_TRUE(Object("burgerBadge")->activeInHierarchy());
    // The counter and every pad and marker that shows stand inside the window, below the money bar.
    // The money bar's lower edge is 165 units below the top of the interface.
    const float bar = 165.0f * ScreenScale(*Object("hud")->GetComponent<Canvas>(), kWideWindow);
    const glm::vec2 playArea(window.x, window.y - bar);
    const glm::vec3 counter = Object("customerStand")->transform().position();
    for (glm::vec3 corner : {counter + glm::vec3(-1.2f, 1.2f, 0.5f), counter + glm::vec3(1.2f, 1.2f, 0.5f)}) {
        EXPECT_TRUE(Inside(OnScreen(corner), {0, 0}, playArea)) << "the counter is off screen or under the bar";
    }
    int shown = 0;
    for (const char* id : {"burgerBadge", "friesBadge", "colaBadge", "burgerTable2Marker", "friesTable1Marker",
                           "colaTable1Marker", "friesTable2Marker", "colaTable2Marker", "worker3Marker",
                           "frontCornerMarker"}) {
        if (!Object(id)->activeInHierarchy()) continue;
        ++shown;
        EXPECT_TRUE(Inside(OnScreen(Object(id)->transform().position()), {0, 0}, playArea)) << id << " is off screen";
    }
    EXPECT_GE(shown, 2) << "the burger pad and the first marker show by now";

    // Money (the developer's key), a tap on the pad, a tap on the panel's buy button.
    Tap(OnScreen(Object("burgerBadge")->transform().position()),
        fmt::format(R"({{"frame": {}, "key": "Space"}}, )", session.framesRun() + 1));
    Run(30);
    ASSERT_TRUE(Object("stationPanel")->activeSelf()) << "the tap on the burger pad opened nothing";
    ASSERT_TRUE(DrawnButton("buyButton", min, max));
    EXPECT_TRUE(Inside(min, {0, 0}, window) && Inside(max, {0, 0}, window)) << "the buy button is off screen";
    const Label& level = *Object("panelLevel")->GetComponent<Label>();
    EXPECT_EQ(level.text, "Level .1");
    Tap(0.5f * (min + max));
    Run(14);
    EXPECT_EQ(level.text, "Level .2");
}

TEST_F(LandscapeWindowTest, TheShopShowsEveryOfferAndItsCloseButtonInsideTheWindow) {
    Run(2);
    ASSERT_TRUE(Object("openButton")->GetComponent<Button>()->Press());
    Run(150);
    glm::vec2 min, max;
    ASSERT_TRUE(DrawnButton("shopButton", min, max));
    // Money first, so every offer's buy button can be pressed and is laid out as pressable.
    Tap(0.5f * (min + max), fmt::format(R"({{"frame": {}, "key": "Space"}}, )", session.framesRun() + 1));
    Run(30);
    ASSERT_TRUE(Object("shopScreen")->activeInHierarchy()) << "the tap on the shop button opened nothing";
    const glm::vec2 window(kWideWindow);
    for (const char* id : {"shopOfferWorkerSpeedBuy", "shopOfferCustomerSpeedBuy", "shopOfferBurgerProfitBuy",
                           "shopOfferFriesProfitBuy", "shopOfferColaProfitBuy", "shopOfferFriesSpeedBuy", "shopClose"}) {
        ASSERT_TRUE(DrawnButton(id, min, max)) << id << " is not laid out as pressable";
        EXPECT_TRUE(Inside(min, {0, 0}, window) && Inside(max, {0, 0}, window))
            << id << " is drawn at " << min.x << "," << min.y << " to " << max.x << "," << max.y;
    }
    ASSERT_TRUE(DrawnButton("shopClose", min, max));
    Tap(0.5f * (min + max));
    Run(12);
    EXPECT_FALSE(Object("shopScreen")->activeInHierarchy()) << "the shop did not close";
}

}  // namespace
}  // namespace fizz::client
