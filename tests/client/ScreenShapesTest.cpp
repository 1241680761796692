// The first restaurant on four screen shapes, two phones, a tall phone and a wide window, checked
// by pixels: the interface scales to the screen and covers no part of the restaurant it should not,
// grass (not sky) reaches every corner, the reminder card lies clear of the interface, a long
// notice stays inside its banner, and the rating popup shows its two answers and closes on one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/format.h>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "apps/client/ui/NotificationToast.h"
#include "apps/client/ui/RatingOverlay.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/widgets/Widgets.h"
#include "game/core/EventManager.h"
#include "game/shell/MobileNatification.h"
#include "tests/client/Rgb.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

class Screen {
public:
    bool Open(glm::ivec2 size, int scene = 1) {
        const ClientOptions options = OffScreenOptions(scene, size, 3);
        app::RunError error;
        if (!session.Open(options, error)) {
            problem = error.message;
            return false;
        }
        RemoveDailyBonus(session.runtime());
        return true;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
        pixels = session.Pixels();
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) {
            const glm::ivec2 s = session.screen();
            WritePng(fmt::format("{}-{}x{}.png", shot, s.x, s.y), s.x, s.y, pixels);
        }
    }
    // Pixels from the top left (the frame's rows run top down).
    Rgb At(int x, int y) const {
        const glm::ivec2 s = session.screen();
        const size_t i = (static_cast<size_t>(std::clamp(y, 0, s.y - 1)) * static_cast<size_t>(s.x) +
                          static_cast<size_t>(std::clamp(x, 0, s.x - 1))) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb AtWorld(glm::vec3 world) const {
        const glm::vec3 p = Camera::main()->WorldToScreenPoint(world);
        return At(static_cast<int>(p.x), session.screen().y - 1 - static_cast<int>(p.y));
    }
    GameObject& Object(const char* id) { return *session.runtime().activeScene()->FindByFileId(id); }
    // A fresh restaurant waits behind its opening panel with the camera close: pressed, and run
    // until the camera is back at its fitted view (a two-second zoom).
    void OpenRestaurant() {
        Run(1);
        ASSERT_TRUE(Object("openButton").GetComponent<Button>()->Press());
        Run(150);
    }

    ClientSession session;
    std::vector<uint8_t> pixels;
    std::string problem;
};

// Where a screen-space widget is drawn, in pixels from the bottom left: placed in the nearest
// widget above it, or in the canvas's own rectangle, as the client lays them out.
struct PixelRect {
    glm::vec2 min{0.0f}, size{0.0f};
    bool Overlaps(const PixelRect& o) const {
        return min.x < o.min.x + o.size.x && o.min.x < min.x + size.x && min.y < o.min.y + o.size.y &&
               o.min.y < min.y + size.y;
    }
};
PixelRect DrawnRectOf(const GameObject& object, glm::ivec2 screen) {
    const Widget* widget = object.GetComponent<Widget>();
    const Transform* parent = object.transform().parent();
    PixelRect within;
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        return {{0.0f, 0.0f}, glm::vec2(screen) / ScreenScale(*canvas, screen)};
    }
    if (parent) within = DrawnRectOf(parent->gameObject(), screen);
    if (!widget) return within;
    return {within.min + widget->anchor * within.size + widget->position - widget->pivot * widget->size, widget->size};
}
PixelRect InPixels(const GameObject& object, glm::ivec2 screen) {
    const Canvas* canvas = object.GetComponentInParent<Canvas>();
    const float scale = ScreenScale(*canvas, screen);
    const PixelRect r = DrawnRectOf(object, screen);
    return {r.min * scale, r.size * scale};
}

class ScreenShapesTest : public ::testing::TestWithParam<glm::ivec2> {};
// The notice and the popup at a phone's shape and a wide window's (the tall phones add only time).
class ScreenShapesLayoutTest : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(ScreenShapesTest, TheInterfaceScalesAndGrassFillsTheScreen) {
    Screen screen;
    if (!screen.Open(GetParam())) GTEST_SKIP() << "the client cannot start here: " << screen.problem;
    screen.OpenRestaurant();
    const glm::ivec2 size = GetParam();
    const Rgb counterWithHud = screen.AtWorld(screen.Object("customerStand").transform().position() + glm::vec3(-0.8f, 1.0f, 0));
    const float scale = ScreenScale(*screen.Object("hud").GetComponent<Canvas>(), size);
    // The bar's round right end: 110 units down from the top, 180 right of the centre.
    const glm::ivec2 bar(size.x / 2 + static_cast<int>(180.0f * scale), static_cast<int>(110.0f * scale));
    const Rgb barWithHud = screen.At(bar.x, bar.y);
    // The bar's lower edge stays in the top sixth of any screen shape (a wide window's too).
    EXPECT_LE(165.0f * scale, static_cast<float>(size.y) / 6.0f);

    // The money bar sits over the sky-side edge, never over the counter at the back row.
    screen.Object("hud").SetActive(false);
    screen.Run(1);
    const Rgb counter = screen.AtWorld(screen.Object("customerStand").transform().position() + glm::vec3(-0.8f, 1.0f, 0));
    EXPECT_LE(counterWithHud.DistanceTo(counter), 12) << "the money bar covers the counter";
    EXPECT_GT(barWithHud.DistanceTo(screen.At(bar.x, bar.y)), 30) << "no money bar at the top";

    // Every corner of the window shows grass: green over red and blue.
    for (glm::ivec2 corner : {glm::ivec2(1, 1), glm::ivec2(size.x - 2, 1), glm::ivec2(1, size.y - 2),
                              glm::ivec2(size.x - 2, size.y - 2)}) {
        const Rgb c = screen.At(corner.x, corner.y);
        EXPECT_GT(c.g, c.b + 40) << corner.x << "," << corner.y << " is not grass";
        EXPECT_GT(c.g, c.r) << corner.x << "," << corner.y;
    }
}

TEST_P(ScreenShapesTest, TheReminderCardLiesClearOfTheInterfaceAndIsDrawnWhereItIsLaidOut) {
    Screen screen;
    if (!screen.Open(GetParam())) GTEST_SKIP() << "the client cannot start here: " << screen.problem;
    const glm::ivec2 size = GetParam();
    const NotificationToast::Card card = NotificationToast::Layout(size);
    const PixelRect reminder{card.min, card.size};
    EXPECT_GE(card.min.x, 0.0f);
    EXPECT_LE(card.min.x + card.size.x, static_cast<float>(size.x));
    EXPECT_GE(card.min.y, 0.0f);
    // The buttons, the money bar, the boosts, the notices' places and the opening card, shown or not.
    for (const char* id : {"moneyPanel", "settingsButton", "shopButton", "mapButton", "speedBoost", "incomeBoost",
                           "notice0", "notice1", "notice2", "openCard", "openButton"}) {
        const PixelRect r = InPixels(screen.Object(id), size);
        EXPECT_FALSE(reminder.Overlaps(r)) << id << " at " << r.min.x << "," << r.min.y << " size " << r.size.x << "x"
                                           << r.size.y;
    }

    // The scene's own reminder, made due at once: the card slides in where it was laid out.
    screen.Run(2);
    LocalNotificationService* notifications = Services::Of(screen.session.runtime())->Local()->notifications;
    ASSERT_GE(notifications->SendNotification(MobileNatification::Reminder({}), MobileNatification::Channel().id), 0);
    screen.Run(30);
    // A plain spot of the card, right of its text, and the middle of the screen's bottom edge below it.
    const int x = static_cast<int>(card.min.x + card.size.x - 60.0f * card.unit);
    const int y = size.y - 1 - static_cast<int>(card.min.y + 0.5f * card.size.y);
    EXPECT_LE(screen.At(x, y).DistanceTo({250, 250, 255}), 24) << "no reminder card at " << x << "," << y;
    const Rgb below = screen.At(size.x / 2, size.y - 1 - static_cast<int>(0.4f * card.min.y));
    EXPECT_GT(below.DistanceTo({250, 250, 255}), 60) << "the card reaches the bottom edge";
}

TEST_P(ScreenShapesLayoutTest, ALongNoticeStaysInsideItsBanner) {
    Screen screen;
    if (!screen.Open(GetParam())) GTEST_SKIP() << "the client cannot start here: " << screen.problem;
    screen.Run(2);
    screen.Object("notice0").SetActive(false);
    screen.Run(1);
    const std::vector<uint8_t> before = screen.pixels;
    EventManager::Instance()->NotificationCalled("Burger tables are cleaned twice as fast!");
    screen.Run(40);  // faded in
    ASSERT_TRUE(screen.Object("notice0").activeSelf());
    // The banner is 860 of the canvas's 1080 units wide, centred: the strips beside it keep the world.
    const glm::ivec2 size = GetParam();
    const auto* canvas = screen.Object("hud").GetComponent<Canvas>();
    const float scale = ScreenScale(*canvas, size);
    const int bannerY = static_cast<int>(260.0f * scale);
    const int half = static_cast<int>(430.0f * scale);
    int changed = 0, inside = 0;
    for (int x = 0; x < size.x; ++x) {
        const size_t i = (static_cast<size_t>(bannerY) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
        const Rgb now{screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2]};
        const Rgb then{before[i], before[i + 1], before[i + 2]};
        const bool beside = x < size.x / 2 - half - 2 || x > size.x / 2 + half + 2;
        if (beside && now.DistanceTo(then) > 40) ++changed;
        if (!beside && now.r > 200 && now.g > 200 && now.b > 200) ++inside;  // the white text
    }
    EXPECT_EQ(changed, 0) << "the notice's text runs past its banner";
    EXPECT_GT(inside, 0) << "no text on the banner";
}

TEST_P(ScreenShapesLayoutTest, TheRatingPopupShowsItsTwoAnswersAndClosesOnOne) {
    Screen screen;
    if (!screen.Open(GetParam())) GTEST_SKIP() << "the client cannot start here: " << screen.problem;
    screen.Run(2);
    LocalRatingPopup* popup = Services::Of(screen.session.runtime())->Local()->rating;
    ASSERT_NE(popup, nullptr);
    popup->Settings().declineRate = 0.0;
    popup->ShowNow();
    for (int i = 0; i < 120 && !popup->IsShowing(); ++i) ASSERT_TRUE(screen.session.Step());
    ASSERT_TRUE(popup->IsShowing());
    screen.Run(1);
    const glm::ivec2 size = GetParam();
    const RatingOverlay::Answers a = RatingOverlay::Layout(size);
    auto top = [&](glm::vec2 min, glm::vec2 box) {  // a point on the answer below its text, from the top left
        return glm::ivec2(static_cast<int>(min.x + box.x * 0.5f), size.y - 1 - static_cast<int>(min.y + box.y * 0.15f));
    };
    const Rgb rate = screen.At(top(a.rateMin, a.rateSize).x, top(a.rateMin, a.rateSize).y);
    const Rgb later = screen.At(top(a.laterMin, a.laterSize).x, top(a.laterMin, a.laterSize).y);
    EXPECT_GT(rate.g, rate.r + 60) << "the green \"Rate now\"";
    EXPECT_LE(later.DistanceTo({158, 158, 158}), 12) << "the grey \"Not now\"";
    const Rgb card = screen.At(size.x / 2 - static_cast<int>(a.rateSize.x), size.y / 2 + 2);
    EXPECT_LE(card.DistanceTo({255, 248, 225}), 12) << "the cream card";

    InputScript script;
    std::vector<std::string> errors;
    const glm::vec2 tap = a.laterMin + 0.5f * a.laterSize;
    ASSERT_TRUE(InputScript::Parse("test", fmt::format(R"({{"events": [{{"frame": {}, "tap": [{}, {}]}}]}})",
                                                       screen.session.framesRun() + 1, tap.x, tap.y),
                                   60.0, script, errors));
    screen.session.SetScript(std::move(script));
    screen.Run(4);
    EXPECT_FALSE(popup->IsShowing()) << "\"Not now\" closes the popup";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenShapesTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(1080, 1920), glm::ivec2(1170, 2532),
                                           glm::ivec2(960, 540)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.x, info.param.y); });
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenShapesLayoutTest, ::testing::Values(glm::ivec2(540, 960), glm::ivec2(960, 540)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.x, info.param.y); });

TEST(LoadingScene, TheClientMovesOnFromTheLoadingSceneToTheFirstRestaurant) {
    Screen screen;
    if (!screen.Open({270, 480}, 0)) GTEST_SKIP() << "the client cannot start here: " << screen.problem;
    EXPECT_EQ(screen.session.runtime().activeSceneIndex(), 0);
    screen.Run(20);  // its loader waits a tenth of a second, then the load takes two frames
    EXPECT_EQ(screen.session.runtime().activeSceneIndex(), 1);
}

}  // namespace
}  // namespace fizz::client
