// What the scene view reads from the media registry beyond models: canvases in drawing order,
// sounds started and stopped, also when their source goes, and the texts to rasterize while a
// scene comes in.
#include <gtest/gtest.h>

#include "apps/client/audio/AudioOutput.h"
#include "apps/client/render/ModelLibrary.h"
#include "apps/client/render/SpriteLibrary.h"
#include "apps/client/render/UiBatch.h"
#include "apps/client/text/GlyphAtlas.h"
#include "apps/client/view/SceneView.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

using nlohmann::json;

class RecordingAudio : public AudioOutput {
public:
    int Play(const std::string& clip, float) override {
        played.push_back(clip);
        return next++;
    }
    void Stop(int handle) override { stopped.push_back(handle); }
    void StopAll() override {}
    std::vector<std::string> played;
    std::vector<int> stopped;
    int next = 1;
};

json CanvasObject(const std::string& id, const std::string& color, int sortOrder, bool active = true) {
    json image = {{"type", "Image"}, {"fields", {{"size", {10, 10}}, {"color", color}}}};
    json canvas = {{"type", "Canvas"}, {"fields", {{"sortOrder", sortOrder}, {"referenceSize", {540, 960}}}}};
    json child = {{"behaviours", json::array({image})}};
    return {{"id", id}, {"active", active}, {"behaviours", json::array({canvas})}, {"children", json::array({child})}};
}

TEST(SceneView, CanvasesDrawBySortOrderThenInTheOrderOfTheScene) {
    Runtime runtime;
    ASSERT_TRUE(runtime.LoadSceneFromJson(
        {{"objects",
          {CanvasObject("late", "#000001", 0, false), CanvasObject("top", "#000002", 1), CanvasObject("base", "#000003", 0)}}},
        "canvases"));
    ModelLibrary models;
    SpriteLibrary sprites;
    SceneView view(models, sprites);
    DrawList list;
    std::vector<ButtonRegion> buttons;
    auto order = [&] {
        list.Clear();
        view.Gather(runtime, {540, 960}, list, buttons);
        std::vector<int> blues;
        for (const UiLayer& layer : list.layers) blues.push_back(static_cast<int>(layer.quads.at(0).color.z * 255.0f + 0.5f));
        return blues;
    };
    EXPECT_EQ(order(), (std::vector<int>{3, 2}));
    // Woken later, but first in the file: drawn before the other canvas of its sort order.
    runtime.activeScene()->FindByFileId("late")->SetActive(true);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
    runtime.activeScene()->FindByFileId("top")->GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3}));
}

// Square glyphs of a tenth of the size, counted as they are asked for.
class CountingRasterizer : public TextRasterizer {
public:
    bool Glyph(uint32_t, int pixelSize, bool, GlyphBitmap& out) override {
        ++glyphs;
        out.width = out.height = std::max(1, pixelSize / 10);
        out.alpha.assign(static_cast<size_t>(out.width * out.height), 255);
        out.advance = static_cast<float>(out.width + 1);
        return true;
    }
    int LineHeight(int pixelSize, bool) override { return pixelSize; }
    int glyphs = 0;
};

// A panel that opens after the scene came in (a shop, a daily bonus) had its glyphs rasterized in
// the frame that first showed it. The texts to warm hold every label, shown or not, at the size its
// canvas draws it (a screen canvas by its scale, a world one through the camera), once a scene;
// with them the other digits of a number, and world texts at the sizes a zoom out passes through.
TEST(SceneView, APanelThatOpensLaterAZoomAndANewNumberNeedNoNewGlyph) {
    auto canvasWithLabel = [](const std::string& id, json canvasFields, const std::string& text, bool active) {
        json label = {{"type", "Label"}, {"fields", {{"size", {400, 60}}, {"text", text}, {"fontSize", 30}}}};
        return json{{"id", id},
                    {"behaviours", {{{"type", "Canvas"}, {"fields", canvasFields}}}},
                    {"children", {{{"id", id + "Panel"}, {"active", active}, {"behaviours", {label}}}}}};
    };
    Runtime runtime;
    ASSERT_TRUE(runtime.LoadSceneFromJson(
        {{"objects",
          {{{"id", "camera"},
            {"tag", "MainCamera"},
            {"transform", {{"position", {0, 20, -12}}, {"rotation", {60, 0, 0}}}},
            {"behaviours", {{{"type", "Camera"}, {"fields", {{"orthographicSize", 10}}}}}}},
           canvasWithLabel("screen", {{"referenceSize", {1080, 1920}}}, "Daily Bonus", false),
           canvasWithLabel("world", {{"mode", "WorldSpace"}, {"worldUnitsPerPixel", 0.01}}, "Buy 250", false),
           canvasWithLabel("shown", {{"referenceSize", {1080, 1920}}}, "20", true)}}},
        "panels"));
    ModelLibrary models;
    SpriteLibrary sprites;
    SceneView view(models, sprites);
    CountingRasterizer text;
    GlyphAtlas atlas(text);
    UiBatch batch;
    DrawList list;
    std::vector<ButtonRegion> buttons;
    std::vector<UiVertex> vertices;
    auto frame = [&] {
        list.Clear();
        buttons.clear();
        view.Gather(runtime, {540, 960}, list, buttons);
        if (const UiLayers* warm = view.TakeTextsToWarm()) {
            ASSERT_TRUE(batch.Build(*warm, atlas, vertices));
        }
        ASSERT_TRUE(batch.Build(list.layers, atlas, vertices));
    };
    frame();
    const int warmed = text.glyphs;
    // "Daily Bonus" has 11 different characters; "20" and the other digits 10. The world panel's
    // text is 14 px now (30 x 0.01 x 960 / 20): "Buy 250" and the 7 other digits at 14, 13, 12,
    // 11 and 10 px, a zoom out to 1.4 times the view.
    EXPECT_EQ(warmed, 11 + 10 + 5 * (7 + 7));
    runtime.activeScene()->FindByFileId("screenPanel")->SetActive(true);
    runtime.activeScene()->FindByFileId("worldPanel")->SetActive(true);
    frame();
    EXPECT_FALSE(list.layers.empty());
    EXPECT_EQ(text.glyphs, warmed) << "the panels' glyphs were rasterized when they opened";
    Camera* camera = runtime.activeScene()->FindByFileId("camera")->GetComponent<Camera>();
    for (float size = 10.0f; size <= 14.0f; size += 0.25f) {
        camera->orthographicSize = size;
        frame();
        EXPECT_EQ(text.glyphs, warmed) << "zoomed out to " << size;
    }
    runtime.activeScene()->FindByFileId("shownPanel")->GetComponent<Label>()->text = "1,987";
    frame();
    EXPECT_EQ(text.glyphs, warmed + 1) << "only the comma is new";
    EXPECT_EQ(view.TakeTextsToWarm(), nullptr) << "once a scene";
}

TEST(SceneView, SoundsStopWhenTheirSourceStopsIsDisabledOrGoes) {
    Runtime runtime;
    ASSERT_TRUE(runtime.LoadSceneFromJson(
        {{"assets", {{"coin", {{"type", "AudioClip"}, {"fields", {{"length", 5.0}}}}}}},
         {"objects",
          {{{"id", "a"}, {"behaviours", {{{"type", "AudioSource"}, {"fields", {{"clip", "asset:coin"}}}}}}},
           {{"id", "b"}, {"behaviours", {{{"type", "AudioSource"}, {"fields", {{"clip", "asset:coin"}}}}}}}}}},
        "sounds"));
    ModelLibrary models;
    SpriteLibrary sprites;
    SceneView view(models, sprites);
    RecordingAudio audio;
    AudioSource* a = runtime.activeScene()->FindByFileId("a")->GetComponent<AudioSource>();
    AudioSource* b = runtime.activeScene()->FindByFileId("b")->GetComponent<AudioSource>();
    a->Play();
    b->Play();
    view.PlaySounds(runtime, audio);
    ASSERT_EQ(audio.played.size(), 2u);
    view.PlaySounds(runtime, audio);
    EXPECT_EQ(audio.played.size(), 2u) << "each start plays once";

    a->Stop();
    view.PlaySounds(runtime, audio);
    EXPECT_EQ(audio.stopped, std::vector<int>{1});
    b->gameObject().SetActive(false);  // leaves the registry: its sound stops too
    view.PlaySounds(runtime, audio);
    EXPECT_EQ(audio.stopped, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace fizz::client
