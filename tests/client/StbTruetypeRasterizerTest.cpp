// The web build's stb_truetype glyphs against the desktop's SDL2_ttf ones from the same font
// files: a label must take the same room in both clients, or the interface lays out differently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "apps/client/text/SdlTtfRasterizer.h"
#include "apps/client/text/StbTruetypeRasterizer.h"
#include "engine/core/Console.h"

namespace fizz::client {
namespace {

// The first folder does not exist, so the stb rasterizer has to pass over it and find the fonts in
// the second.
const std::vector<std::string> kSystemFonts{"/no/such/folder", "/usr/share/fonts/truetype/dejavu"};

TEST(StbTruetypeRasterizerTest, MeasuresAsSdlTtfDoesWithTheSameFont) {
    Console console;
    StbTruetypeRasterizer stb(console, kSystemFonts);
    SdlTtfRasterizer ttf(console);
    // Both sides need the fonts: with only one rasterizer available there is nothing to compare,
    // so the test skips rather than fails.
    if (!stb.available() || !ttf.available()) GTEST_SKIP() << "no DejaVu fonts here";
    for (const int size : {12, 24, 36, 64}) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << (bold ? " bold" : ""));
            EXPECT_NEAR(stb.LineHeight(size, bold), ttf.LineHeight(size, bold), 1);
            // The pens add up the advances as a label layout would. The label has 19 characters,
            // so differences of just under 1 pixel each, all in one direction, would pass glyph by
            // glyph and still put the label almost 19 pixels off; the total may differ by 3 at
            // most.
            float stbPen = 0, ttfPen = 0;
            for (const uint32_t c : std::u32string(U"Level .2 $1,500 Wg\u00e9")) {
                GlyphBitmap a, b;
                ASSERT_TRUE(stb.Glyph(c, size, bold, a)) << static_cast<int>(c);
                ASSERT_TRUE(ttf.Glyph(c, size, bold, b)) << static_cast<int>(c);
                stbPen += a.advance;
                ttfPen += b.advance;
                EXPECT_NEAR(a.advance, b.advance, 1.0f) << static_cast<char>(c);
                // The advance of a space has been compared above. It has no box to place and no
                // pixels, so the ink check below would fail for it.
                if (b.width == 0) continue;  // a space
                // Within the rounding of each rasterizer's box: the glyph sits in the same place.
                EXPECT_NEAR(a.width, b.width, 2) << static_cast<char>(c);
                EXPECT_NEAR(a.height, b.height, 2) << static_cast<char>(c);
                EXPECT_NEAR(a.top, b.top, 2) << static_cast<char>(c);
                EXPECT_NEAR(a.left, b.left, 2) << static_cast<char>(c);
                int ink = 0;
                // Each comparison adds 1 for a pixel more than half covered. Matching boxes alone
                // would not reveal a bitmap left blank.
                for (const uint8_t v : a.alpha) ink += v > 128;
                EXPECT_GT(ink, 0) << static_cast<char>(c);
            }
            EXPECT_NEAR(stbPen, ttfPen, 3.0f) << "a whole label's width";
        }
    }
}

TEST(StbTruetypeRasterizerTest, WithoutAFontOrAGlyphNothingIsDrawnAndOneLineSaysWhy) {
    Console console;
    auto lines = std::make_shared<CaptureSink>();
    console.AddSink(lines);
    StbTruetypeRasterizer none(console, {"/no/such/folder"});
    EXPECT_FALSE(none.available());
    EXPECT_TRUE(lines->Contains("No readable DejaVuSans.ttf in /no/such/folder: text is not drawn."));
    GlyphBitmap out;
    EXPECT_FALSE(none.Glyph('A', 24, false, out));
    EXPECT_EQ(none.LineHeight(24, false), 0);

    StbTruetypeRasterizer stb(console, kSystemFonts);
    if (!stb.available()) GTEST_SKIP() << "no DejaVu fonts here";
    // A missing glyph has to come back as false, not as a substitute picture.
    EXPECT_FALSE(stb.Glyph(0x10FFFD, 24, false, out)) << "a private-use code point the font lacks";
    EXPECT_FALSE(stb.Glyph('A', 0, false, out));
    // A space succeeds, unlike the two calls above: it has no pixels but still moves the pen, so
    // callers must not take an empty bitmap for a failure.
    ASSERT_TRUE(stb.Glyph(' ', 24, false, out));
    EXPECT_TRUE(out.alpha.empty());
    EXPECT_GT(out.advance, 0.0f);
    ASSERT_TRUE(stb.Glyph('W', 100000, false, out)) << "a huge size is drawn at the largest size";
    EXPECT_LE(out.height, StbTruetypeRasterizer::kLargestSize * 2);
}

}  // namespace
}  // namespace fizz::client
