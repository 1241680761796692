// The object pool: the copies made at start (a random template per slot, under the game manager's
// clean-up parent), requests by layer and tag, growth of an expandable group, the order of reuse,
// releases one by one and all at once with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/shell/PoolingManager.h"
#include "tests/engine/scenefile/ContentFolder.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

json PoolScene(json groups) {
    json scene = json::parse(R"({
      "templates": {
        "coinA": {"name": "Coin A", "layer": "Coins", "tag": "A"},
        "coinB": {"name": "Coin B", "layer": "Coins", "tag": "B"},
        "smoke": {"name": "Smoke", "layer": "Effects"}},
      "objects": [
        {"id": "garbage"},
        {"id": "manager", "behaviours": [{"type": "GameManager", "fields": {"Garbage": "@garbage"}}]},
        {"id": "pool", "behaviours": [{"type": "PoolingManager"}]}]})");
    scene["objects"][2]["behaviours"][0]["fields"] = {{"listObjectsToPool", groups}};
    return scene;
}

class PoolingManagerTest : public ::testing::Test {
protected:
    void Load(const json& groups, uint64_t seed = 1) {
        content.Write("game.json", R"({"scenes": ["unused.json"], "layers": ["Default", "Coins", "Effects"]})");
        RuntimeOptions options;
        options.contentRoot = content.root();
        options.registerTypes = RegisterGameTypes;
        options.seed = seed;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ASSERT_TRUE(rt->LoadGameConfig());
        ASSERT_TRUE(test::LoadScene(*rt, PoolScene(groups), "pool"));
        test::RunFrames(*rt, 1);
        pool = PoolingManager::Instance();
    }
    size_t Count() const { return pool->listPooledObjects.size(); }
    GameObject* At(size_t i) const { return pool->listPooledObjects[i].get(); }
    GameObject* Take(const std::string& layer, const std::string& tag = "") {
        GameObject* o = pool->GetPooledObject(layer, tag);
        if (o) o->SetActive(true);
        return o;
    }

    testing::ContentFolder content;
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    PoolingManager* pool = nullptr;
};

TEST_F(PoolingManagerTest, StartMakesACopyOfARandomTemplatePerSlotUnderTheCleanUpParent) {
    Load(json::parse(R"([
      {"strObjectGroup": "coins", "strLayerName": "Coins", "goToBePooled": ["template:coinA", "template:coinB", "template:smoke"], "nCount": 4},
      {"strObjectGroup": "nothing", "strLayerName": "Coins", "goToBePooled": [], "nCount": 5},
      {"strObjectGroup": "none", "strLayerName": "Coins", "nCount": 5}])"));
    ASSERT_EQ(Count(), 12u);
    Transform& garbage = rt->activeScene()->FindByFileId("garbage")->transform();
    int a = 0, b = 0, smoke = 0;
    for (size_t i = 0; i < Count(); ++i) {
        EXPECT_FALSE(At(i)->activeSelf());
        EXPECT_EQ(At(i)->transform().parent(), &garbage);
        a += At(i)->name == "Coin A";
        b += At(i)->name == "Coin B";
        smoke += At(i)->name == "Smoke";
    }
    EXPECT_EQ(a + b + smoke, 12);
    EXPECT_FALSE(a == 4 && b == 4 && smoke == 4) << "drawn at random, not four of each (seed 1)";
}

TEST_F(PoolingManagerTest, RequestsByLayerAndTagAndTheOrderOfReuse) {
    // One copy of A, then one of B.
    Load(json::parse(R"([{"strLayerName": "Coins", "goToBePooled": ["template:coinA"], "nCount": 1},
                         {"strLayerName": "Coins", "goToBePooled": ["template:coinB"], "nCount": 1}])"));
    ASSERT_EQ(Count(), 2u);
    GameObject* first = At(0);
    GameObject* second = At(1);
    EXPECT_EQ(pool->GetPooledObject("Coins", "B"), second);
    EXPECT_EQ(pool->GetPooledObject("Coins", ""), first);
    EXPECT_EQ(pool->GetPooledObject("Effects", ""), nullptr);  // no group of that layer grows
    EXPECT_FALSE(first->activeSelf());  // handed out inactive: the caller activates it

    // The free copy found first is the one free longest: a released copy goes to the end.
    Take("Coins", "A");
    pool->ReleasePooledObject(first, /*bScaleDown*/ true);
    EXPECT_EQ(At(1), first);
    EXPECT_EQ(first->transform().parent(), nullptr);
    EXPECT_EQ(first->transform().localScale(), glm::vec3(0.0f));  // the caller restores it
    EXPECT_EQ(pool->GetPooledObject("Coins"), second);
    pool->ReleasePooledObject(nullptr, false);  // nothing happens
}

TEST_F(PoolingManagerTest, AnExpandableGroupGrowsByOneCopyWhenAllAreTaken) {
    Load(json::parse(R"([{"strLayerName": "Effects", "goToBePooled": ["template:smoke"], "nCount": 1, "bExpandableList": true}])"));
    Take("Effects");
    console->lines.clear();
    GameObject* grown = Take("Effects", "any tag");  // the tag of a grown copy is not compared
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(grown->transform().parent(), nullptr);
    EXPECT_EQ(console->lines, std::vector<std::string>{"<color='red'>Expand List</color> -> Effects"});
}

TEST_F(PoolingManagerTest, ReleasingAllOfALayerCountsThemAndKeepsTheOthers) {
    Load(json::parse(R"([{"strLayerName": "Coins", "goToBePooled": ["template:coinA"], "nCount": 4},
                         {"strLayerName": "Effects", "goToBePooled": ["template:smoke"], "nCount": 2}])"));
    GameObject* c1 = Take("Coins");
    GameObject* c2 = Take("Coins");
    GameObject* c3 = Take("Coins");
    GameObject* s1 = Take("Effects");
    console->lines.clear();
    pool->ReleaseAllPooledObjects("Coins");
    EXPECT_EQ(console->lines,
              std::vector<std::string>{
                  "<color='blue'>Released by layer </color> <color='white'>Coins</color><color='green'> 3</color>"});
    EXPECT_FALSE(c1->activeSelf() || c2->activeSelf() || c3->activeSelf());
    EXPECT_TRUE(s1->activeSelf());
    // Given back in the order met, to the end, each once: c1, c2, c3 are the last three.
    ASSERT_EQ(Count(), 6u);
    EXPECT_EQ(At(3), c1);
    EXPECT_EQ(At(4), c2);
    EXPECT_EQ(At(5), c3);

    // Without a layer every taken copy goes back, and the count stays 0; a destroyed copy leaves.
    Take("Coins");
    At(5)->Destroy();
    test::RunFrames(*rt, 1);
    console->lines.clear();
    pool->ReleaseAllPooledObjects();
    EXPECT_EQ(console->lines, std::vector<std::string>{
                                  "<color='blue'>Released by layer </color> <color='white'></color><color='green'> 0</color>"});
    EXPECT_FALSE(s1->activeSelf());
    EXPECT_EQ(Count(), 5u);
}

}  // namespace
}  // namespace fizz
