// The pictures of content/ load, and a broken one is reported precisely.
#include <gtest/gtest.h>

#include "apps/client/render/SpriteLibrary.h"

namespace fizz::client {
namespace {

TEST(SpriteLibrary, EveryPictureOfTheGameLoads) {
    SpriteLibrary library;
    std::vector<std::string> errors;
    library.LoadFolder(std::string(FIZZ_SOURCE_DIR) + "/content/sprites", errors);
    // The message is streamed only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // A picture filed under another name would leave errors empty, so the lookups by name are
    // checked as well.
    for (const char* name : {"burger", "fries", "cola", "coin", "arrow_up"}) EXPECT_NE(library.Find(name), nullptr) << name;
}

TEST(SpriteLibrary, BrokenPicturesReportEveryProblem) {
    Sprite sprite;
    std::vector<std::string> errors;
    // The first shape has a one-number size, the second no color at all. Both must be reported, in
    // shape order, so parsing goes on after the first problem.
    EXPECT_FALSE(SpriteLibrary::Parse("s.json", R"({"shapes": [{"min": [0, 0], "size": [1], "color": "#FFFFFF"}, {"min": [0, 0], "size": [1, 1]}]})",
                                      sprite, errors));
    EXPECT_EQ(errors, (std::vector<std::string>{"s.json: /shapes/0/size: expected [width, height] in 0..1",
                                                "s.json: /shapes/1/color: expected \"#RRGGBB\" or \"#RRGGBBAA\""}));
}

}  // namespace
}  // namespace fizz::client
