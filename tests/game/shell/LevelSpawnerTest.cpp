// The level spawner: its preparation at scene start, the clean-up of its parent's children and
// the random theme of ground, sky and fog, with broken theme lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/RenderSettings.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/shell/LevelSpawner.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// The tests use these both to fill the theme list and as expected values. No two are alike, so a
// wrong index cannot pass unnoticed.
const glm::vec4 kColors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};

// Builds the two lists with separate lengths so that they can be made not to match. Neither may
// exceed four: kColors has four entries, and the scene defines only sky0 to sky3.
json ThemeFields(int skies, int colours) {
    json sky = json::array(), ground = json::array();
    for (int i = 0; i < skies; ++i) sky.push_back("asset:sky" + std::to_string(i));
    for (int i = 0; i < colours; ++i) {
        const glm::vec4& c = kColors[i];
        ground.push_back(json::array({c.x, c.y, c.z, c.w}));
    }
    return {{"Garbage", "@garbage"}, {"matGround", "asset:ground"}, {"Skybox", sky}, {"groundColor", ground}};
}

// The spawner is enabled before the game manager, as in the restaurants, so it hears both
// preparations of the scene start.
json SpawnerScene(json spawnerFields) {
    json assets = json::object();
    // The grey is 128/255 in each channel and equals none of kColors, so an untouched ground can
    // be told from a themed one.
    assets["ground"] = json::parse(
        R"({"type": "Material", "fields": {"colors": [{"name": "_HeightFogColor", "color": "#808080"}]}})");
    for (int i = 0; i < 4; ++i) assets["sky" + std::to_string(i)] = {{"type", "Material"}};
    return {{"assets", assets},
            {"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "garbage"},
               {"children",
                {{{"id", "left1"}, {"children", {{{"id", "deep"}}}}}, {{"id", "left2"}, {"active", false}}}}},
              {{"id", "spawner"}, {"behaviours", {{{"type", "LevelSpawner"}, {"fields", spawnerFields}}}}},
              {{"id", "gm"}, {"behaviours", {{{"type", "GameManager"}}}}}}}};
}

class LevelSpawnerTest : public ::testing::Test {
protected:
    // The seed fixes the runtime's random picks. The console is renewed with each load, so a count
    // of its lines covers one scene only.
    void Load(json spawnerFields, uint64_t seed = 1) {
        rt.reset();
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.seed = seed;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ASSERT_TRUE(test::LoadScene(*rt, SpawnerScene(std::move(spawnerFields)), "spawner"));
    }
    Scene& Active() { return *rt->activeScene(); }
    LevelSpawner& Spawner() { return *Active().FindByFileId("spawner")->GetComponent<LevelSpawner>(); }
    Material& Ground() { return *static_cast<Material*>(Active().FindAsset("ground")); }
    // Also true for an id that was never in the scene, so it proves a destruction only for ids
    // that SpawnerScene defines.
    bool Gone(const char* id) { return Active().FindByFileId(id) == nullptr; }

    std::shared_ptr<CaptureSink> console;
    std::unique_ptr<Runtime> rt;
};

TEST_F(LevelSpawnerTest, TheSecondOfTheTwoStartPreparationsPicksTheThemeThePlayerSees) {
    // A seed whose first two picks among four themes differ, so the test tells them apart.
    uint64_t seed = 1;
    int first = 0, second = 0;
    // Repeats the draws the runtime will make from the same seed. This works only while the
    // spawner's two picks are the first draws of the scene start; another draw before or between
    // them would shift the expected theme.
    for (;; ++seed) {
        Random r(seed);
        first = r.Range(0, 4);
        second = r.Range(0, 4);
        if (first != second) break;
    }
    Load(ThemeFields(4, 4), seed);
    // One index serves sky, fog and ground alike, so the checks below all use the same second
    // pick.
    EXPECT_EQ(Spawner().currentTheme(), second);
    RenderSettings& render = RenderSettings::Of(Active());
    EXPECT_EQ(render.skybox, Active().FindAsset("sky" + std::to_string(second)));
    EXPECT_EQ(render.fogColor, kColors[second]);
    EXPECT_EQ(Ground().GetColor("_HeightFogColor"), kColors[second]);
}

TEST_F(LevelSpawnerTest, EveryPreparationDestroysTheCleanUpParentsDirectChildren) {
    Load(ThemeFields(1, 1));
    // Destruction waits for the end of the frame, so the objects are looked up only after one has
    // run.
    rt->Frame(test::kFrameStep);
    EXPECT_TRUE(Gone("left1"));
    EXPECT_TRUE(Gone("deep"));
    EXPECT_TRUE(Gone("left2"));  // inactive ones too
    // The parent itself must survive the clean-up. This stops the test if it did not, because the
    // lines below dereference it.
    ASSERT_FALSE(Gone("garbage"));

    // Added after the start has been cleaned up, so only the preparation raised below can remove
    // it.
    Active().CreateObject("later", &Active().FindByFileId("garbage")->transform());
    EventManager::Instance()->PrepareLevel();
    EXPECT_EQ(Active().FindByFileId("garbage")->transform().childCount(), 1);  // destroyed at the frame's end
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(Active().FindByFileId("garbage")->transform().childCount(), 0);
}

TEST_F(LevelSpawnerTest, UnusableThemeListsKeepTheScenesColoursAndSaySoOnce) {
    struct Case {
        const char* name;
        int skies, colours;
    };
    // With three skies and two colours, index 2 would have a sky but no colour. The whole list is
    // then refused, not just that entry.
    for (const Case& c : {Case{"no sky", 0, 2}, Case{"fewer colours than skies", 3, 2}}) {
        SCOPED_TRACE(c.name);
        Load(ThemeFields(c.skies, c.colours));
        // This is the third preparation after the two of the scene start. The message must still
        // appear only once.
        EventManager::Instance()->PrepareLevel();
        // -1 means that no theme has been picked, which keeps it apart from the valid index 0.
        EXPECT_EQ(Spawner().currentTheme(), -1);
        EXPECT_EQ(RenderSettings::Of(Active()).skybox, nullptr);
        EXPECT_EQ(Ground().GetColor("_HeightFogColor"),
                  glm::vec4(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f));
        // Each line containing the name adds one, because the comparison yields true or false,
        // which count as 1 and 0.
        int lines = 0;
        for (const std::string& line : console->lines)
            lines += line.find("LevelSpawner") != std::string::npos;
        EXPECT_EQ(lines, 1);
        rt->Frame(test::kFrameStep);
        EXPECT_TRUE(Gone("left1"));  // the clean-up still happens
    }
}

}  // namespace
}  // namespace fizz
