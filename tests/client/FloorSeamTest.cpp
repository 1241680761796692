// A tiled floor seen by the restaurant's camera shows only its tiles' faces and the grout between
// them at every screen size: no row of pixels where a tile's side shows through (a dark seam that
// moved from row to row with the screen's size).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::client {
namespace {

// The first restaurant's camera over a floor of the game's own tiles, laid out as the restaurant
// lays them (2-unit tiles centred on odd coordinates) but wide enough to fill any screen.
std::string FloorScene() {
    std::string objects =
        R"({"id": "camera", "name": "Main Camera", "tag": "MainCamera",
            "transform": {"position": [0.0, 36.862, -23.811], "rotation": [55, 0, 0]},
            "behaviours": [{"type": "Camera", "fields": {"orthographicSize": 12.5, "nearClipPlane": 0.3,
                                                          "farClipPlane": 200}}]})";
    for (int x = -27; x <= 27; x += 2) {
        for (int z = -23; z <= 37; z += 2) {
            objects += fmt::format(
                R"(, {{"name": "Floor Tile", "transform": {{"position": [{}, 0, {}]}},
                     "behaviours": [{{"type": "ModelRenderer", "fields": {{"model": "floor_tile"}}}}]}})",
                x, z);
        }
    }
    return R"({"objects": [)" + objects + "]}";
}

class FloorSeamTest : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(FloorSeamTest, EveryPixelIsATileFaceOrGrout) {
    fizz::testing::ContentFolder folder;
    folder.Write("game.json", R"({"scenes": ["scenes/floor.json"]})");
    folder.Write("scenes/floor.json", FloorScene());
    std::filesystem::create_directories(folder.root() + "/models");
    std::filesystem::copy_file(FIZZ_SOURCE_DIR "/content/models/floor_tile.json", folder.root() + "/models/floor_tile.json");

    ClientOptions options;
    options.scene = 0;
    options.frames = 1;
    options.store.kind = app::StoreChoice::Kind::Temporary;
    options.size = GetParam();
    options.game = folder.root();
    ClientSession session;
    app::RunError error;
    if (!session.Open(options, error)) GTEST_SKIP() << "the client cannot start here: " << error.message;
    ASSERT_TRUE(session.Step());
    ASSERT_TRUE(session.Step());
    const std::vector<uint8_t> pixels = session.Pixels();
    const glm::ivec2 size = session.screen();
    if (const char* shot = std::getenv("FIZZ_TEST_SHOT")) {
        WritePng(fmt::format("{}-floor-{}x{}.png", shot, size.x, size.y), size.x, size.y, pixels);
    }

    // The two colours of a lit floor: the tiles' faces, and the grout round them.
    using Rgb = std::tuple<int, int, int>;
    std::map<Rgb, size_t> counts;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) ++counts[{pixels[i], pixels[i + 1], pixels[i + 2]}];
    std::vector<std::pair<size_t, Rgb>> byCount;
    for (const auto& [rgb, n] : counts) byCount.emplace_back(n, rgb);
    std::sort(byCount.rbegin(), byCount.rend());
    ASSERT_GE(byCount.size(), 2u);
    const Rgb face = byCount[0].second, grout = byCount[1].second;
    auto distance = [](const Rgb& a, const Rgb& b) {
        return std::abs(std::get<0>(a) - std::get<0>(b)) + std::abs(std::get<1>(a) - std::get<1>(b)) +
               std::abs(std::get<2>(a) - std::get<2>(b));
    };
    ASSERT_LE(distance(face, grout), 40) << "the two commonest colours are not both the floor's";
    size_t stray = 0;
    int firstRow = -1;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
            const Rgb c{pixels[i], pixels[i + 1], pixels[i + 2]};
            if (distance(c, face) > 12 && distance(c, grout) > 12) {
                if (firstRow < 0) firstRow = y;
                ++stray;
            }
        }
    }
    EXPECT_EQ(stray, 0u) << "pixels that are neither tile nor grout, the first in row " << firstRow
                         << " from the top";
}

// The sizes where the old tiles showed a seam, each on another row: two phones, a wide window and
// a tall phone (1170x2532, 720x1280 and 600x1000 happened to show none).
INSTANTIATE_TEST_SUITE_P(Sizes, FloorSeamTest,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(1080, 1920), glm::ivec2(960, 540),
                                           glm::ivec2(828, 1792)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.x, info.param.y); });

}  // namespace
}  // namespace fizz::client
