// Where widgets land on the screen, and which button a tap finds.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/ui/CanvasLayout.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

using nlohmann::json;

json Widget(const std::string& id, const std::string& type, json fields, json children = json::array()) {
    return {{"id", id}, {"behaviours", {{{"type", type}, {"fields", fields}}}}, {"children", children}};
}

class CanvasLayoutTest : public ::testing::Test {
protected:
    void Load(const json& canvasObject) {
        std::vector<LoadError> errors;
        ASSERT_TRUE(runtime.LoadSceneFromJson({{"objects", json::array({canvasObject})}}, "ui", &errors)) << errors.front().reason;
    }
    Canvas& CanvasOf(const std::string& id) { return *runtime.activeScene()->FindByFileId(id)->GetComponent<Canvas>(); }
    Button* ButtonOf(const std::string& id) { return runtime.activeScene()->FindByFileId(id)->GetComponent<Button>(); }

    Runtime runtime;
    UiLayers layers;
    std::vector<ButtonRegion> buttons;
};

// A 1080 x 1920 reference canvas on a 540 x 960 screen: everything at half size. A 400 x 200
// panel in the middle; a 100 x 50 button pinned to the panel's bottom right corner; a second
// button over the first one, later in the file, so drawn on top.
TEST_F(CanvasLayoutTest, NestedRectanglesScaleByWidthAndTheTopmostButtonTakesTheTap) {
    Load({{"id", "canvas"},
          {"behaviours", {{{"type", "Canvas"}, {"fields", {{"referenceSize", {1080, 1920}}}}}}},
          {"children",
           {Widget("panel", "Image", {{"size", {400, 200}}, {"color", "#202020"}},
                   {Widget("buy", "Button", {{"anchor", {1, 0}}, {"pivot", {1, 0}}, {"size", {100, 50}}}),
                    Widget("over", "Button", {{"anchor", {1, 0}}, {"pivot", {1, 0}}, {"size", {50, 50}}})})}}});
    LayoutCanvas(CanvasOf("canvas"), CanvasFrame{}, layers, buttons);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].quads.size(), 1u);
    EXPECT_EQ(layers[0].quads[0].min, glm::vec2(340, 860));
    EXPECT_FLOAT_EQ(layers[0].pixelsPerUnit, 0.5f);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].min, glm::vec2(640, 860));

    const glm::ivec2 screen{540, 960};
    // In screen pixels the first button spans x 320..370, y 430..455; the second x 345..370.
    EXPECT_EQ(ButtonAt(buttons, {330, 440}, screen), ButtonOf("buy"));
    EXPECT_EQ(ButtonAt(buttons, {360, 440}, screen), ButtonOf("over"));
    EXPECT_EQ(ButtonAt(buttons, {300, 440}, screen), nullptr);
    EXPECT_EQ(ButtonAt(buttons, {330, 460}, screen), nullptr);
}

// The reference 1080 x 1920 on the four screen shapes the game is looked at on.
TEST_F(CanvasLayoutTest, TheScaleFollowsTheCanvasRuleAndExpandKeepsTheWholeReferenceOnScreen) {
    struct Case {
        json fields;
        float phone, tallPhone, wide;  // 540x960, 1170x2532, 960x540
    };
    const Case cases[] = {
        {{{"matchWidthOrHeight", 0}}, 0.5f, 1.0833f, 0.8889f},
        {{{"matchWidthOrHeight", 1}}, 0.5f, 1.3188f, 0.28125f},
        {{{"matchWidthOrHeight", 0.5}}, 0.5f, 1.1953f, 0.5f},
        // The smaller scale: the width's on a tall phone, the height's in a wide window.
        {{{"matchWidthOrHeight", 0.5}, {"scaleMode", "Expand"}}, 0.5f, 1.0833f, 0.28125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        json fields = c.fields;
        fields["referenceSize"] = {1080, 1920};
        Load({{"id", "canvas"}, {"behaviours", {{{"type", "Canvas"}, {"fields", fields}}}}});
        const Canvas& canvas = CanvasOf("canvas");
        EXPECT_NEAR(ScreenScale(canvas, {540, 960}), c.phone, 1e-4f);
        EXPECT_NEAR(ScreenScale(canvas, {1170, 2532}), c.tallPhone, 1e-4f);
        EXPECT_NEAR(ScreenScale(canvas, {960, 540}), c.wide, 1e-4f);
        if (canvas.scaleMode == Canvas::ScaleMode::Expand) {
            for (glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1170, 2532), glm::ivec2(960, 540)}) {
                EXPECT_LE(1080.0f * ScreenScale(canvas, screen), static_cast<float>(screen.x) + 1e-3f);
                EXPECT_LE(1920.0f * ScreenScale(canvas, screen), static_cast<float>(screen.y) + 1e-3f);
            }
        }
    }
}

// A panel with a canvas of its own inside the interface's canvas: each lays out only its own
// widgets, so the panel is drawn once, at its own scale.
TEST_F(CanvasLayoutTest, ACanvasInsideACanvasIsLaidOutOnlyAsItsOwnLayer) {
    json inner = Widget("panel", "Image", {{"size", {400, 400}}, {"color", "#202020"}},
                        json::array({Widget("close", "Button", {{"size", {100, 100}}})}));
    inner["behaviours"].push_back({{"type", "Canvas"}, {"fields", {{"referenceSize", {1080, 1920}}, {"scaleMode", "Expand"}}}});
    Load({{"id", "canvas"},
          {"behaviours", {{{"type", "Canvas"}, {"fields", {{"referenceSize", {1080, 1920}}, {"matchWidthOrHeight", 0.5}}}}}},
          {"children", {Widget("bar", "Image", {{"size", {200, 100}}}), inner}}});
    CanvasFrame wide;
    wide.screen = {960, 540};
    LayoutCanvas(CanvasOf("canvas"), wide, layers, buttons);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].quads.size(), 1u) << "the inner canvas's panel was drawn with the outer one";
    EXPECT_TRUE(buttons.empty());
    LayoutCanvas(CanvasOf("panel"), wide, layers, buttons);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_FLOAT_EQ(layers[1].pixelsPerUnit, 0.28125f);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(ButtonAt(buttons, {480, 270}, wide.screen), ButtonOf("close"));
}

TEST_F(CanvasLayoutTest, ButtonsThatCannotBePressedTakeNoTapAndShowDimmed) {
    Load({{"id", "canvas"},
          {"behaviours", {{{"type", "Canvas"}, {"fields", {{"referenceSize", {540, 960}}}}}}},
          {"children",
           {{{"id", "off"},
             {"behaviours",
              {{{"type", "Image"}, {"fields", {{"size", {100, 100}}, {"color", "#FFFFFF"}}}},
               {{"type", "Button"}, {"fields", {{"size", {100, 100}}, {"interactable", false}}}}}}},
            {{"id", "faded"},
             {"behaviours",
              {{{"type", "OpacityGroup"}, {"fields", {{"alpha", 0.5}, {"interactable", false}}}},
               {{"type", "Button"}, {"fields", {{"size", {540, 960}}}}}}}}}}});
    LayoutCanvas(CanvasOf("canvas"), CanvasFrame{}, layers, buttons);
    EXPECT_TRUE(buttons.empty());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_LT(layers[0].quads[0].color.x, 1.0f);
}

// The layout carries the opacity groups down from the root instead of asking each widget to look
// up: every quad's alpha is still its widget's EffectiveOpacity() to the bit, and the buttons it
// lists are exactly those that CanBePressed(), with groups above the canvas, two on one object,
// a disabled one, one that stops presses and one that only fades.
TEST_F(CanvasLayoutTest, OpacityGroupsAboveAndInsideTheCanvasFadeAndStopAsTheWidgetsThemselvesSay) {
    auto group = [](double alpha, bool interactable = true, bool enabled = true) {
        return json{{"type", "OpacityGroup"}, {"enabled", enabled}, {"fields", {{"alpha", alpha}, {"interactable", interactable}}}};
    };
    auto pressable = [](const std::string& id, json extra = json::array()) {
        json behaviours = {{{"type", "Image"}, {"fields", {{"size", {50, 50}}, {"color", "#FFFFFFE6"}}}},
                           {{"type", "Button"}, {"fields", {{"size", {50, 50}}}}}};
        for (const auto& b : extra) behaviours.push_back(b);
        return json{{"id", id}, {"behaviours", behaviours}};
    };
    Load({{"id", "root"},
          {"behaviours", {group(0.8), group(0.3, true, false)}},
          {"children",
           {{{"id", "canvas"},
             {"behaviours", {{{"type", "Canvas"}, {"fields", {{"referenceSize", {540, 960}}}}}, group(0.7), group(0.9)}},
             {"children",
              {{{"id", "panel"},
                {"behaviours", {group(0.61)}},
                {"children",
                 {pressable("plain"), pressable("stopped", json::array({group(0.45, false)})),
                  {{"id", "under"}, {"children", {pressable("belowStop")}}, {"behaviours", {group(0.33, false)}}}}}},
               pressable("beside")}}}}}});
    CanvasFrame frame;
    CanvasScratch scratch;
    frame.scratch = &scratch;
    for (int pass = 0; pass < 2; ++pass) {  // the second time on the room the first one left
        SCOPED_TRACE(pass);
        layers.Clear();
        buttons.clear();
        LayoutCanvas(CanvasOf("canvas"), frame, layers, buttons);
        ASSERT_EQ(layers.size(), 1u);
        std::vector<const Image*> images;
        for (const char* id : {"plain", "stopped", "belowStop", "beside"})
            images.push_back(runtime.activeScene()->FindByFileId(id)->GetComponent<Image>());
        ASSERT_EQ(layers[0].quads.size(), images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            const float expected = images[i]->color.w * images[i]->EffectiveOpacity();
            EXPECT_EQ(layers[0].quads[i].color.w, expected) << images[i]->gameObject().name;
        }
        std::vector<const Button*> listed, pressableNow;
        for (const auto& region : buttons) listed.push_back(region.button);
        for (const char* id : {"plain", "stopped", "belowStop", "beside"}) {
            const Button* b = ButtonOf(id);
            if (b->CanBePressed()) pressableNow.push_back(b);
        }
        EXPECT_EQ(listed, pressableNow);
        EXPECT_EQ(listed.size(), 2u);  // "plain" and "beside"
    }
}

// A world canvas seen through a camera: the tap is carried onto the canvas plane.
TEST_F(CanvasLayoutTest, AWorldCanvasButtonIsFoundThroughTheCamera) {
    Load({{"id", "canvas"},
          {"transform", {{"position", {10, 0, 0}}}},
          {"behaviours",
           {{{"type", "Canvas"}, {"fields", {{"mode", "WorldSpace"}, {"referenceSize", {200, 100}}, {"worldUnitsPerPixel", 0.01}}}}}},
          {"children", {Widget("b", "Button", {{"size", {200, 100}}})}}});
    CanvasFrame frame;
    frame.screen = {500, 500};
    // Looking at the canvas along +z from 10 units in front, 5 units of world across the screen.
    frame.viewProjection = glm::orthoLH_NO(-2.5f, 2.5f, -2.5f, 2.5f, 0.1f, 100.0f) *
                           glm::lookAtLH(glm::vec3(10, 0, -10), glm::vec3(10, 0, 0), glm::vec3(0, 1, 0));
    frame.screenPixelsPerWorldUnit = 100.0f;
    LayoutCanvas(CanvasOf("canvas"), frame, layers, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    // The button is 2 x 1 world units round the screen's centre: 200 x 100 pixels.
    EXPECT_EQ(ButtonAt(buttons, {250, 250}, frame.screen), ButtonOf("b"));
    EXPECT_EQ(ButtonAt(buttons, {340, 290}, frame.screen), ButtonOf("b"));
    EXPECT_EQ(ButtonAt(buttons, {360, 250}, frame.screen), nullptr);
    EXPECT_EQ(ButtonAt(buttons, {250, 310}, frame.screen), nullptr);
}

}  // namespace
}  // namespace fizz::client
