// The interface's vertex list: where a line of text lands (alignment, the line box, outlines),
// what is left out, the glyph atlas running full, and the UTF-8 reading of texts.
#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "apps/client/render/UiBatch.h"
#include "apps/client/text/GlyphAtlas.h"

namespace fizz::client {
namespace {

// Every glyph a 6 x 10 box one pixel right of the pen and two below the line's top, advancing 8;
// a space has no ink; 'X' is missing from the font.
class BoxFont : public TextRasterizer {
public:
    bool Glyph(uint32_t codepoint, int, bool, GlyphBitmap& out) override {
        if (codepoint == 'X') return false;
        out = {};
        out.advance = codepoint == ' ' ? 4.0f : 8.0f;
        if (codepoint == ' ') return true;
        out.width = 6;
        out.height = 10;
        out.left = 1;
        out.top = 2;
        out.alpha.assign(60, 255);
        return true;
    }
    int LineHeight(int, bool) override { return 14; }
};

class UiBatchTest : public ::testing::Test {
protected:
    UiQuad Text(std::string_view text, int align = 0) {
        UiQuad q;
        q.min = {10, 100};
        q.size = {200, 40};
        q.text = text;
        q.fontSize = 14;
        q.align = align;
        return q;
    }
    bool Build(std::vector<UiQuad> quads, GlyphAtlas& atlas) {
        layers.Clear();
        UiLayer& layer = layers.Add();
        layer.transform = screen;
        layer.quads = std::move(quads);
        return batch.Build(layers, atlas, vertices);
    }
    // The bottom-left corner of quad `i`, back in pixels.
    glm::vec2 Corner(size_t i) const {
        const glm::vec4 c = vertices.at(i * 4).clip;
        return {(c.x + 1.0f) * 270.0f, (c.y + 1.0f) * 480.0f};
    }

    const glm::mat4 screen = glm::ortho(0.0f, 540.0f, 0.0f, 960.0f);
    BoxFont font;
    GlyphAtlas atlas{font, 64};
    UiBatch batch;
    UiLayers layers;
    std::vector<UiVertex> vertices;
};

TEST_F(UiBatchTest, ALineIsCentredInItsRectangleAndAlignedAcrossIt) {
    // "AB": ink from 1 to 15, the pen ends at 16: a 16 x 14 line box, 13 px up from the bottom.
    const struct {
        int align;
        float x;
    } cases[] = {{0, 10.0f}, {1, 10.0f + 92.0f}, {2, 10.0f + 184.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        ASSERT_TRUE(Build({Text("AB", c.align)}, atlas));
        ASSERT_EQ(vertices.size(), 8u);
        EXPECT_NEAR(Corner(0).x, c.x + 1.0f, 1e-3f);
        EXPECT_NEAR(Corner(0).y, 113.0f + 2.0f, 1e-3f);
        EXPECT_NEAR(Corner(1).x, c.x + 9.0f, 1e-3f);
        EXPECT_EQ(vertices[0].glyph.z, 1.0f);
    }
}

TEST_F(UiBatchTest, OutlinesRepeatTheLineAndNothingIsDrawnForWhatCannotShow) {
    UiQuad outlined = Text("A B");
    outlined.outline = {0, 0, 0, 1};
    UiQuad tiny = Text("AB");
    tiny.fontSize = 3;  // under 4 pixels
    UiQuad clear = Text("AB");
    clear.color.w = 0;
    UiQuad offScreen;
    offScreen.min = {-500, -500};
    offScreen.size = {100, 100};
    UiQuad missing = Text("X");
    ASSERT_TRUE(Build({outlined, tiny, clear, offScreen, missing}, atlas));
    EXPECT_EQ(vertices.size(), 9u * 2u * 4u) << "eight outline copies and the text, two glyphs each";
    EXPECT_EQ(vertices.back().color, outlined.color) << "the text over its outline";

    UiQuad rounded;
    rounded.size = {40, 20};
    rounded.cornerRadius = 50;
    ASSERT_TRUE(Build({rounded}, atlas));
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].shape.x, 10.0f) << "a corner is at most half the shorter side";
    EXPECT_EQ(vertices[0].glyph.z, 0.0f);
}

TEST_F(UiBatchTest, AFullAtlasFailsTheBuildUntilItIsCleared) {
    GlyphAtlas small(font, 16);  // two padded 8 x 12 boxes side by side, no second row
    EXPECT_TRUE(Build({Text("AB")}, small));
    EXPECT_FALSE(Build({Text("ABC")}, small));
    small.Clear();
    EXPECT_TRUE(Build({Text("CA")}, small));
    int first = 0, end = 0;
    ASSERT_TRUE(small.TakeChangedRows(first, end));
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(small.TakeChangedRows(first, end)) << "taken once";
}

// Warming fills the atlas layer by layer and stops once more than half of it holds glyphs, so the
// frames keep room for what they meet later; what it did warm needs no new glyph when shown.
TEST_F(UiBatchTest, WarmingStopsPastHalfTheAtlas) {
    GlyphAtlas small(font, 48);  // shelves of six padded 8 x 12 boxes, four shelves
    UiLayers warm;
    for (std::string_view text : {"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX"}) {
        UiLayer& layer = warm.Add();
        layer.transform = screen;
        layer.quads.push_back(Text(text));
    }
    batch.Warm(warm, small);
    EXPECT_EQ(small.usedRows(), 36) << "one shelf a layer; after the third, more than half was used";
    EXPECT_TRUE(Build({Text("AR")}, small));
    EXPECT_EQ(small.usedRows(), 36) << "warmed glyphs are found, not rasterized again";
    EXPECT_TRUE(Build({Text("ST")}, small));
    EXPECT_EQ(small.usedRows(), 48) << "the layer past the half was left for the frames";
}

// A layer that is the same as in the last frame copies its vertices from there: through texts,
// transforms and layers that change, come or go, and an atlas cleared under it, every frame's
// vertices are those a batcher that never saw an earlier frame lays out.
TEST_F(UiBatchTest, AFrameBuiltFromTheLastOneIsTheFrameBuiltAfresh) {
    struct Frame {
        const char* what;
        std::vector<std::string> texts;  // one layer each; "" a plain rectangle
        float shift = 0.0f;              // moves the second layer
        bool clearAtlas = false;
    };
    const std::vector<Frame> frames = {
        {"first", {"Coins 20", "Shop", ""}},
        {"the same", {"Coins 20", "Shop", ""}},
        {"a text changes, its length kept", {"Coins 30", "Shop", ""}},
        {"a layer moves", {"Coins 30", "Shop", ""}, 5.0f},
        {"a layer moves by -0", {"Coins 30", "Shop", ""}, -0.0f},
        {"a layer comes in front", {"Buy", "Coins 30", "Shop", ""}},
        {"the front one goes again", {"Coins 30", "Shop", ""}},
        {"the atlas was cleared and refilled in another order", {"Coins 30", "Shop", ""}, 0.0f, true},
        {"the last layer goes", {"Coins 30", "Shop"}},
    };
    GlyphAtlas roomy(font, 256);
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.clearAtlas) {
            roomy.Clear();
            ASSERT_NE(roomy.Find('Q', 14, false), nullptr);  // the next glyphs land elsewhere
        }
        std::vector<std::string> held = f.texts;  // the texts live elsewhere in every frame
        layers.Clear();
        for (size_t i = 0; i < held.size(); ++i) {
            UiLayer& layer = layers.Add();
            layer.transform = glm::translate(screen, glm::vec3(i == 1 ? f.shift : 0.0f, 50.0f * static_cast<float>(i), 0.0f));
            UiQuad q = held[i].empty() ? UiQuad{} : Text(held[i], 1);
            q.outline = i == 1 ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.0f);
            if (held[i].empty()) q.color = {1, 0, 0, 1};
            layer.quads.push_back(q);
        }
        ASSERT_TRUE(batch.Build(layers, roomy, vertices));
        UiBatch fresh;
        std::vector<UiVertex> want;
        ASSERT_TRUE(fresh.Build(layers, roomy, want));
        ASSERT_EQ(vertices.size(), want.size());
        EXPECT_EQ(std::memcmp(vertices.data(), want.data(), want.size() * sizeof(UiVertex)), 0);
    }
}

TEST(Utf8, CodepointsAndBrokenSequences) {
    const struct {
        const char* text;
        uint32_t first;
        size_t length;  // bytes the first code point takes
    } cases[] = {
        {"A", 0x41, 1},          {"\xC3\xA9", 0xE9, 2},      {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3", 0xFFFD, 1},     {"\xC0\x80", 0xFFFD, 2},    {"\xED\xA0\x80", 0xFFFD, 3}, {"\x80", 0xFFFD, 1},
        {"\xC3" "A", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* at = c.text;
        const char* end = c.text + std::char_traits<char>::length(c.text);
        EXPECT_EQ(NextCodepoint(at, end), c.first);
        EXPECT_EQ(static_cast<size_t>(at - c.text), c.length);
    }
}

}  // namespace
}  // namespace fizz::client
