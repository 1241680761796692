// A real frame rendered off screen: the camera's view of a small restaurant corner, checked by
// the colours where known objects project, not against a stored picture.
#include <gtest/gtest.h>

#include "apps/client/platform/Platform.h"
#include "apps/client/render/ModelLibrary.h"
#include "apps/client/render/Renderer.h"
#include "apps/client/render/Screenshot.h"
#include "apps/client/render/SpriteLibrary.h"
#include "apps/client/text/SdlTtfRasterizer.h"
#include "apps/client/view/SceneView.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"

namespace fizz::client {
namespace {

using nlohmann::json;

// Builds one scene object as JSON. The doubled braces round a list of key and value pairs make an
// array holding one object, so "behaviours" gets a single ModelRenderer. The default white stands
// for no particular tint.
json Model(const std::string& id, const std::string& model, glm::vec3 at, const std::string& color = "#FFFFFF") {
    return {{"id", id},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"behaviours", {{{"type", "ModelRenderer"}, {"fields", {{"model", model}, {"color", color}}}}}}};
}

// Ints rather than the raw bytes, so a failed check prints the channels as numbers, not as
// characters.
struct Pixel {
    int r, g, b;
};

class HeadlessFrameTest : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, so a machine without off-screen OpenGL
    // reports a skip and not a failure. Missing or broken models do fail the test.
    void SetUp() override {
        std::string error;
        WindowOptions window;
        window.size = screen;
        window.headless = true;
        platform = Platform::Open(window, error);
        if (!platform) GTEST_SKIP() << "no off-screen OpenGL here: " << error;
        models.LoadFolder(std::string(FIZZ_SOURCE_DIR) + "/content/models", errors);
        ASSERT_TRUE(errors.empty());
    }

    // Renders one frame of the scene and keeps its pixels.
    void Render(const json& scene) {
        std::vector<LoadError> loadErrors;
        // The input, the gathered view, the drawing and the read back all get the same size. At()
        // relies on that when it turns a projected point into an index.
        runtime.input().SetScreenSize(screen);
        ASSERT_TRUE(runtime.LoadSceneFromJson(scene, "corner", &loadErrors)) << loadErrors.front().reason;
        // One step of game time runs before anything is gathered, so the picture shows the scene
        // after its first frame.
        runtime.Frame(1.0f / 60.0f);
        SdlTtfRasterizer text(runtime.console());
        Renderer renderer(text);
        SceneView view(models, sprites);
        DrawList list;
        std::vector<ButtonRegion> buttons;
        // Gather fills the list that Draw consumes, and the pixels can be read only after that.
        // The button regions come out of the same call and are not used here.
        view.Gather(runtime, screen, list, buttons);
        renderer.Draw(list, screen);
        pixels = renderer.ReadPixels(screen);
        if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) WritePng(shot, screen.x, screen.y, pixels);
    }

    // The pixel where a world point shows (screen origin bottom left, rows stored top down).
    Pixel At(glm::vec3 world) {
        const glm::vec3 s = Camera::main()->WorldToScreenPoint(world);
        // The flip puts a point at height 0 in row 479 and one at height 479 in row 0. With four
        // bytes per pixel, the bottom left pixel starts at byte (479 * 270 + 0) * 4 = 517320.
        // Render() must have run first, as it loads the camera and fills the pixels.
        const int x = static_cast<int>(s.x), y = screen.y - 1 - static_cast<int>(s.y);
        EXPECT_TRUE(x >= 0 && x < screen.x && y >= 0 && y < screen.y) << "off screen: " << x << "," << y;
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(screen.x) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    const glm::ivec2 screen{270, 480};
    // Declared before the runtime and the libraries, so it is destroyed after them.
    std::unique_ptr<Platform> platform;
    Runtime runtime;
    ModelLibrary models;
    SpriteLibrary sprites;
    std::vector<std::string> errors;
    std::vector<uint8_t> pixels;
};

TEST_F(HeadlessFrameTest, TheFloorATableAndACustomerShowWhereTheCameraPutsThem) {
    json objects = {{{"id", "camera"},
                     {"tag", "MainCamera"},
                     {"transform", {{"position", {0, 20, -12}}, {"rotation", {60, 0, 0}}}},
                     {"behaviours", {{{"type", "Camera"}, {"fields", {{"orthographicSize", 8}}}}}}}};
    // Seven by seven tiles, two units apart. The tile centred on (0, 0, -4) is the one sampled
    // below, clear of the table and the customer at x = -3 and 3.
    for (int x = -6; x <= 6; x += 2) {
        for (int z = -6; z <= 6; z += 2) objects.push_back(Model("tile" + std::to_string(x) + "_" + std::to_string(z), "floor_tile", {x, 0, z}));
    }
    objects.push_back(Model("table", "burger_table", {-3, 0, 2}));
    objects.push_back(Model("customer", "customer_a", {3, 0, -1}, "#3F51B5"));
    Render({{"objects", objects}});

    const Pixel floor = At({0, 0, -4});
    EXPECT_GT(floor.r, 180);  // the cream floor, lit
    EXPECT_GT(floor.g, 160);
    const Pixel tableTop = At({-3, 0.96f, 2});
    EXPECT_GT(tableTop.r, tableTop.g + 30) << "the burger table is orange";
    EXPECT_GT(tableTop.g, tableTop.b);
    // The point lies 0.2 in front of the customer's centre, on the side facing the camera at z =
    // -12. The tint has red 63 and blue 181, so a margin of 30 leaves room for shading.
    const Pixel shirt = At({3, 1.15f, -1.2f});
    EXPECT_GT(shirt.b, shirt.r + 30) << "the customer's shirt takes its blue tint";
    // The sky above the floor's far edge.
    const Pixel sky = {pixels[4 * 5], pixels[4 * 5 + 1], pixels[4 * 5 + 2]};
    EXPECT_GT(sky.b, sky.r);
}

}  // namespace
}  // namespace fizz::client
