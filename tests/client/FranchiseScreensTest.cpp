// The game's own screens as the player sees them, rendered off screen at 270x480 (the interface's
// reference scaled by a quarter): the loading scene's slider filling, the franchise map of a
// finished restaurant with its price, its usable move-on button and its arrow, and the settings
// panel after a scripted switch of the sound.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "apps/client/ClientSession.h"
#include "apps/client/drive/InputScript.h"
#include "apps/client/render/Screenshot.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/widgets/Widgets.h"
#include "game/core/UtilMath.h"
#include "game/progression/SceneMapHandler.h"
#include "tests/client/Rgb.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

class FranchiseScreensTest : public ::testing::Test {
protected:
    bool Open(int scene) {
        const ClientOptions options = OffScreenOptions(scene, glm::ivec2{270, 480}, 1);
        app::RunError error;
        if (session.Open(options, error)) return true;
        problem = error.message;
        return false;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
        pixels = session.Pixels();
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) {
            WritePng(fmt::format("{}-{}.png", shot, session.framesRun()), session.screen().x, session.screen().y, pixels);
        }
    }
    // A point of the 1080x1920 interface, from its bottom left, as it shows on the 270x480 screen.
    Rgb AtInterface(float x, float y) const {
        const glm::ivec2 s = session.screen();
        const int px = std::clamp(static_cast<int>(x * 0.25f), 0, s.x - 1);
        const int py = std::clamp(s.y - 1 - static_cast<int>(y * 0.25f), 0, s.y - 1);
        const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(s.x) + static_cast<size_t>(px)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    template <class T>
    T* Find(const char* id) {
        GameObject* o = session.runtime().activeScene()->FindByFileId(id);
        return o ? o->GetComponent<T>() : nullptr;
    }

    ClientSession session;
    std::vector<uint8_t> pixels;
    std::string problem;
};

bool White(Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }

TEST_F(FranchiseScreensTest, TheLoadingSceneFillsItsSliderAndOpensTheFirstRestaurant) {
    if (!Open(0)) GTEST_SKIP() << "the client cannot start here: " << problem;
    Slider* slider = Find<Slider>("loadSlider");
    ASSERT_NE(slider, nullptr);
    Run(1);
    const Rgb emptyEnd = AtInterface(540 + 330, 620);  // the slider's right end, centre (540, 620)
    EXPECT_FALSE(White(emptyEnd)) << emptyEnd.r << "," << emptyEnd.g << "," << emptyEnd.b;
    // Until the restaurant swaps in, the slider shows the load: full once the scene is built.
    for (int i = 0; i < 30 && session.runtime().activeSceneIndex() == 0 && slider->value < 1.0f; ++i) Run(1);
    ASSERT_EQ(session.runtime().activeSceneIndex(), 0);
    ASSERT_EQ(slider->value, 1.0f);
    const Rgb fullEnd = AtInterface(540 + 330, 620);
    EXPECT_TRUE(White(fullEnd)) << fullEnd.r << "," << fullEnd.g << "," << fullEnd.b;
    Run(3);
    EXPECT_EQ(session.runtime().activeSceneIndex(), 1);
}

TEST_F(FranchiseScreensTest, TheMapOfAFinishedRestaurantShowsItsPriceAndArrow) {
    if (!Open(1)) GTEST_SKIP() << "the client cannot start here: " << problem;
    Runtime& rt = session.runtime();
    rt.prefs().SetInt("CurrentFranchisHasEnded1", 1);
    rt.prefs().SetFloat("MoneyReal1", 100000.0f);
    ASSERT_TRUE(rt.LoadScene(1));  // entered again, finished and rich
    Run(2);
    SceneMapHandler* map = SceneMapHandler::Instance();
    ASSERT_NE(map, nullptr);
    map->OpenPanel();
    Run(10);
    EXPECT_EQ(Find<Label>("mapPrice")->text, UtilMath::ConvertToKFormat(static_cast<int64_t>(map->price)));
    // The move-on button in its own orange, not dimmed; the green arrow beside it.
    const Rgb button = AtInterface(540 + 190, 960 - 40);
    EXPECT_GT(button.r, 200);
    EXPECT_LT(button.b, 40) << "a dimmed button is greyed towards blue " << button.b;
    const Rgb arrow = AtInterface(540 + 270, 960 - 40 - 13);
    EXPECT_GT(arrow.g, arrow.r + 40) << arrow.r << "," << arrow.g << "," << arrow.b;
}

TEST_F(FranchiseScreensTest, TheSettingsPanelShowsSoundOffAfterTheSwitch) {
    if (!Open(1)) GTEST_SKIP() << "the client cannot start here: " << problem;
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(InputScript::Parse("test", R"({"events": [{"frame": 3, "press": "settingsButton"},
                                                          {"frame": 12, "press": "soundSwitch"}]})",
                                   60.0, script, errors));
    session.SetScript(std::move(script));
    Run(20);
    EXPECT_EQ(Find<Label>("soundLabel")->text, "OFF");
    EXPECT_EQ(Find<Label>("vibrationLabel")->text, "ON");
    EXPECT_EQ(session.runtime().prefs().GetString("SoundCase"), "Off");
    EXPECT_FALSE(session.runtime().activeScene()->FindByFileId("sound")->GetComponent<AudioSource>()->enabled());
    // The knob has moved to the left of the sound switch (centre (700, 1030)); the vibration
    // switch's knob is still on the right of its own (centre (700, 910)).
    EXPECT_TRUE(White(AtInterface(700 - 45, 1030)));
    EXPECT_TRUE(White(AtInterface(700 + 55, 910)));
    EXPECT_FALSE(White(AtInterface(700 + 75, 1030)));
}

}  // namespace
}  // namespace fizz::client
