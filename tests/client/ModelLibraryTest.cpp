// The models of content/ load, and a broken model file is reported precisely.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/client/render/ModelLibrary.h"

namespace fizz::client {
namespace {

// Runs ModelLibrary over the real content folder and over short JSON texts given inline. Parse
// takes a name, the text, a model to fill and a list that gathers messages; the name is what the
// messages start with, so the inline cases need no file on disk. A failed parse is judged by its
// return value and by the exact messages.
TEST(ModelLibrary, EveryModelOfTheGameLoads) {
    ModelLibrary library;
    std::vector<std::string> errors;
    library.LoadFolder(std::string(FIZZ_SOURCE_DIR) + "/content/models", errors);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_NE(library.Find("customer_a"), nullptr);
    EXPECT_GT(library.Find("customer_a")->parts.size(), 3u);
    EXPECT_EQ(library.Find("no_such_model"), nullptr);
}

// A box of no height is its top face alone, turned and placed like the box, with a matrix whose
// inverse exists (the normals go through it).
TEST(ModelLibrary, ABoxOfNoHeightIsAFlatSquare) {
    Model model;
    std::vector<std::string> errors;
    ASSERT_TRUE(ModelLibrary::Parse(
        "m.json", R"({"parts": [{"shape": "box", "position": [0, 0.25, 0], "size": [2, 0, 4], "rotation": [0, 90, 0]},
                                {"shape": "box", "size": [2, 0.01, 4]}]})",
        model, errors));
    ASSERT_EQ(model.parts.size(), 2u);
    const ModelPart& flat = model.parts[0];
    EXPECT_EQ(flat.shape, Shape::Square);
    EXPECT_NE(glm::determinant(flat.local), 0.0f);
    // The corner (0.5, 0, 0.5) scales to (1, 0, 2), and the quarter turn swaps the sides to 2
    // along x and 1 along z. The signs depend on the direction of the turn, hence the absolute
    // values.
    const glm::vec3 corner = glm::vec3(flat.local * glm::vec4(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_NEAR(corner.y, 0.25f, 1e-6f);
    EXPECT_NEAR(std::abs(corner.x), 2.0f, 1e-5f) << "turned a quarter round y: its 4-unit side along x";
    EXPECT_NEAR(std::abs(corner.z), 1.0f, 1e-5f);
    EXPECT_EQ(model.parts[1].shape, Shape::Box) << "a thin box keeps its sides";
}

TEST(ModelLibrary, BrokenModelsNameTheFilePointerAndReason) {
    // The two large numbers fail differently: 1e39 fits a double but not a float, so the whole
    // size is refused, while -1e999 does not even fit a double and is reported at its own element.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "m.json: /: not valid JSON"},
        {R"({"parts": 3})", "m.json: /parts: expected an array of parts"},
        {R"({"parts": [{"shape": "cone"}]})", "m.json: /parts/0/shape: expected \"box\", \"cylinder\" or \"sphere\""},
        {R"({"parts": [{"shape": "box", "size": [1, 2]}]})", "m.json: /parts/0/size: expected [x, y, z]"},
        {R"({"parts": [{"shape": "box", "color": "#12345"}]})", "m.json: /parts/0/color: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]"},
        {R"({"parts": [{"shape": "box", "colour": "#123456"}]})", "m.json: /parts/0/colour: unknown field"},
        {R"({"parts": [{"shape": "box", "size": [1, 1e39, 1]}]})", "m.json: /parts/0/size: expected [x, y, z]"},
        {R"({"parts": [{"shape": "box", "size": [1, -1e999, 1]}]})",
         "m.json: /parts/0/size/1: the number -1e999 is beyond the range of a double"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        std::vector<std::string> errors;
        EXPECT_FALSE(ModelLibrary::Parse("m.json", c.text, model, errors));
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
    }
}

// One fault in each part, an unknown shape and an unknown field: the second is reported only if
// parsing goes on past the first.
TEST(ModelLibrary, ReportsEveryProblemOfAFile) {
    Model model;
    std::vector<std::string> errors;
    ModelLibrary::Parse("m.json", R"({"parts": [{"shape": "cube"}, {"shape": "box", "tint": 1}]})", model, errors);
    EXPECT_EQ(errors.size(), 2u);
}

TEST(ModelLibrary, ColoursParseFromHex) {
    glm::vec4 c;
    ASSERT_TRUE(ParseColor("#FF800040", c));
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_NEAR(c.y, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    EXPECT_NEAR(c.w, 64.0f / 255.0f, 1e-6);
    // Right length but not hex digits; the next has the digits but no leading #.
    EXPECT_FALSE(ParseColor("#GG0000", c));
    EXPECT_FALSE(ParseColor("FF0000", c));
}

}  // namespace
}  // namespace fizz::client
