// The game's own screens as the player sees them, rendered off screen at 270x480 (the interface's
// reference scaled by a quarter): the loading scene's slider filling.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

struct Rgb {
    int r, g, b;
};

class FranchiseScreensTest : public ::testing::Test {
protected:
    bool Open(int scene) {
        ClientOptions options;
        options.scene = scene;
        options.frames = 1;
        options.store.kind = app::StoreChoice::Kind::Temporary;
        options.size = {270, 480};
        options.seed = 1;
        options.game = std::string(FIZZ_SOURCE_DIR) + "/content";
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

}  // namespace
}  // namespace fizz::client
