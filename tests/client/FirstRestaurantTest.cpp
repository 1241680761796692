// The first restaurant as the player sees and plays it, rendered off screen: the picture holds
// the floor, the tables and customers where the camera puts them, and a tap on a station kind's
// upgrade pad followed by a press of the panel's buy button raises the level the panel shows.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/media/ModelRenderer.h"
#include "engine/widgets/Widgets.h"
#include "game/progression/UnlockerBaseClass.h"
#include "tests/client/Rgb.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

class FirstRestaurantTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ClientOptions options = OffScreenOptions(1, glm::ivec2{270, 480}, 1);  // small: software rendering in CI
        app::RunError error;
        if (!session.Open(options, error)) GTEST_SKIP() << "the client cannot start here: " << error.message;
        RemoveDailyBonus(session.runtime());
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
        pixels = session.Pixels();
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) WritePng(shot, session.screen().x, session.screen().y, pixels);
    }

    // A fresh restaurant waits behind its opening panel: pressed as a player presses it.
    void OpenRestaurant() {
        Run(1);
        ASSERT_TRUE(Object("openButton").GetComponent<Button>()->Press());
    }
    // The first fries and cola tables, as a save that bought them has them.
    void OpenFirstTablesOfEachKind() {
        for (const char* marker : {"friesTable1Marker", "colaTable1Marker"})
            Object(marker).GetComponent<UnlockerBaseClass>()->Unlock();
    }

    glm::vec2 ScreenOf(glm::vec3 world) { return glm::vec2(Camera::main()->WorldToScreenPoint(world)); }

    Rgb At(glm::vec3 world) {
        const glm::vec2 s = ScreenOf(world);
        const glm::ivec2 size = session.screen();
        const int x = static_cast<int>(s.x), y = size.y - 1 - static_cast<int>(s.y);
        EXPECT_TRUE(x >= 0 && x < size.x && y >= 0 && y < size.y) << "off screen: " << x << ", " << y;
        const size_t i = (static_cast<size_t>(std::clamp(y, 0, size.y - 1)) * static_cast<size_t>(size.x) +
                          static_cast<size_t>(std::clamp(x, 0, size.x - 1))) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    GameObject& Object(const std::string& id) {
        GameObject* o = session.runtime().activeScene()->FindByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }

    ClientSession session;
    std::vector<uint8_t> pixels;
};

TEST_F(FirstRestaurantTest, AfterAFewSecondsTheFloorTheTablesAndCustomersShow) {
    OpenRestaurant();
    OpenFirstTablesOfEachKind();
    Run(5 * 60);
    const Rgb floor = At({-1, 0, 2});  // between the table rows, where nobody sits
    EXPECT_GT(floor.r, 170);
    EXPECT_GT(floor.r, floor.b) << "the warm floor, not the sky";

    // Each kind's table top in its own colour.
    const Rgb burger = At(Object("burgerTable1").transform().position() + glm::vec3(0.5f, 0.96f, -0.3f));
    EXPECT_GT(burger.r, burger.b + 80) << "orange burger table";
    const Rgb fries = At(Object("friesTable1").transform().position() + glm::vec3(0.5f, 0.96f, -0.3f));
    EXPECT_GT(fries.g, fries.b + 80) << "yellow fries table";
    const Rgb cola = At(Object("colaTable1").transform().position() + glm::vec3(0.5f, 0.96f, -0.3f));
    EXPECT_GT(cola.b, cola.r + 60) << "blue cola table";

    // At least one customer inside stands out from the floor where its shirt is.
    int visible = 0;
    for (ModelRenderer* body : session.runtime().activeScene()->FindObjectsOfType<ModelRenderer>()) {
        if (body->model.rfind("customer_", 0) != 0 || !body->isActiveAndEnabled()) continue;
        const glm::vec3 at = body->transform().position();
        if (at.z < -4.0f || at.z > 12.0f || std::abs(at.x) > 6.0f) continue;  // still on the street
        if (At(at + glm::vec3(0, 1.15f, 0)).DistanceTo(floor) > 90) ++visible;
    }
    EXPECT_GE(visible, 1);
}

TEST_F(FirstRestaurantTest, TappingAnUpgradePadAndPressingBuyRaisesTheLevelOnThePanel) {
    OpenRestaurant();
    // The burger pad shows once the first customer has been served.
    for (int second = 0; second < 60 && !Object("burgerBadge").activeInHierarchy(); ++second) Run(60);
    ASSERT_TRUE(Object("burgerBadge").activeInHierarchy());
    const long now = session.framesRun();
    const glm::vec2 pad = ScreenOf(Object("burgerBadge").transform().position());
    InputScript script;
    std::vector<std::string> errors;
    // Money first (the developer's Space key), then the tap on the pad, then the buy button.
    ASSERT_TRUE(InputScript::Parse("test", fmt::format(R"({{"events": [{{"frame": {}, "key": "Space"}},
        {{"frame": {}, "tap": [{}, {}]}}, {{"frame": {}, "press": "buyButton"}}]}})", now + 1, now + 8, pad.x,
        pad.y, now + 38), 60.0, script, errors));
    session.SetScript(std::move(script));
    Run(30);
    const Label* level = Object("panelLevel").GetComponent<Label>();
    ASSERT_TRUE(Object("stationPanel").activeSelf()) << "the tap opened the station panel";
    const std::string before = level->text;
    EXPECT_EQ(before, "Level .1");
    Run(20);
    EXPECT_EQ(level->text, "Level .2");
}

TEST_F(FirstRestaurantTest, TheStationPanelOpensOpaqueAboveItsPadSoFurtherTapsOnThePadBuyNothing) {
    OpenRestaurant();
    for (int second = 0; second < 60 && !Object("burgerBadge").activeInHierarchy(); ++second) Run(60);
    ASSERT_TRUE(Object("burgerBadge").activeInHierarchy());
    const long now = session.framesRun();
    const glm::vec2 pad = ScreenOf(Object("burgerBadge").transform().position());
    InputScript script;
    std::vector<std::string> errors;
    // Money, then three quick taps on the pad, as an eager player does.
    ASSERT_TRUE(InputScript::Parse("test", fmt::format(R"({{"events": [{{"frame": {0}, "key": "Space"}},
        {{"frame": {1}, "tap": [{3}, {4}]}}, {{"frame": {2}, "tap": [{3}, {4}]}}, {{"frame": {5}, "tap": [{3}, {4}]}}]}})",
        now + 1, now + 8, now + 20, pad.x, pad.y, now + 32), 60.0, script, errors));
    session.SetScript(std::move(script));
    Run(50);
    ASSERT_TRUE(Object("stationPanel").activeSelf());
    EXPECT_EQ(Object("panelLevel").GetComponent<Label>()->text, "Level .1") << "a tap on the pad bought a level";

    // The panel hides what lies behind it: its background shows its own cream, not the world.
    const Transform& body = *Object("stationPanel").transform().GetChild(0);
    const glm::vec3 plain = glm::vec3(body.localToWorldMatrix() * glm::vec4(-2.5f, 0.6f, 0.0f, 1.0f));
    const Rgb background = At(plain);
    EXPECT_LE(background.DistanceTo({255, 248, 225}), 6) << background.r << "," << background.g << "," << background.b;
    // And the pad stays in view below it.
    EXPECT_GE(At(Object("burgerBadge").transform().position()).DistanceTo({255, 248, 225}), 40)
        << "the panel covers its own pad";
}

TEST_F(FirstRestaurantTest, ATapWhereAHiddenPadWillAppearOpensNothing) {
    Run(2);
    const char* kinds[] = {"burger", "fries", "cola"};
    std::string events;
    for (int i = 0; i < 3; ++i) {
        GameObject& badge = Object(fmt::format("{}Badge", kinds[i]));
        ASSERT_FALSE(badge.activeInHierarchy()) << kinds[i] << ": a fresh game shows no pad yet";
        const glm::vec2 at = ScreenOf(badge.transform().position());
        events += fmt::format(R"({}{{"frame": {}, "tap": [{}, {}]}})", i ? ", " : "", 4 + 6 * i, at.x, at.y);
    }
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(InputScript::Parse("test", R"({"events": [)" + events + "]}", 60.0, script, errors));
    session.SetScript(std::move(script));
    Run(20);
    EXPECT_FALSE(Object("stationPanel").activeSelf()) << "a hidden pad opened the station panel";

    // Once the tutorial shows it, the same place opens the panel.
    Object("friesBadge").SetActive(true);
    const glm::vec2 fries = ScreenOf(Object("friesBadge").transform().position());
    InputScript again;
    ASSERT_TRUE(InputScript::Parse("test", fmt::format(R"({{"events": [{{"frame": 24, "tap": [{}, {}]}}]}})",
                                                       fries.x, fries.y), 60.0, again, errors));
    session.SetScript(std::move(again));
    Run(10);
    EXPECT_TRUE(Object("stationPanel").activeSelf()) << "the shown fries pad opens the panel";
}

}  // namespace
}  // namespace fizz::client
