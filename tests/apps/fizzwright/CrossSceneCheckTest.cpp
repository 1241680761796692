// validate's checks across the restaurants: each fault a row of small scene files, with the
// scene and the JSON pointer it is reported at; a sound game reports nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/fizzwright/CrossSceneCheck.h"

namespace fizz {
namespace {

using nlohmann::json;

// A restaurant (a wallet) with a monetization anchor and whatever else the case adds at the root.
json CrossSceneRestaurant(json extra = json::array()) {
    // The shared object sits at index 0, so the first extra object becomes /objects/1 and the
    // second /objects/2; the expected pointers below count on that. MoneyHandler is the wallet,
    // and monetizationObjPositions supplies the anchor.
    json objects = json::parse(R"([{"behaviours": [{"type": "MoneyHandler"}, {"type": "ScenePositionHandler",
        "fields": {"monetizationObjPositions": ["@spot"]}}]}])");
    for (const json& o : extra) objects.push_back(o);
    return {{"objects", objects}};
}

// A purchase offer saved under key. The additional pair of braces makes behaviours an array of one
// object; without it nlohmann::json would build the object itself.
json Offer(const std::string& key) {
    return {{"behaviours", {{{"type", "UpgradePanel"}, {"fields", {{"playerPrefky", key}}}}}}};
}

// Each row breaks a single rule and must give exactly one problem, so a check that also complains
// about the sound scenes fails too.
TEST(CrossSceneCheckTest, EachFaultIsReportedAtItsSceneAndField) {
    struct Case {
        const char* name;
        std::vector<json> scenes;  // scene 0 first
        size_t scene;              // where the one problem is reported
        std::string pointer;
        std::string reasonStart;
    };
    // Scene 0 has no wallet, so it does not count as a restaurant and is not asked for an anchor.
    const json loading = {{"objects", json::array()}};
    // A purchase key is saved with its scene number appended: "Speed1" in scene 1 and "Speed" in
    // scene 11 both become "Speed11". Nine plain restaurants fill scenes 2 to 10 to get there. A
    // clash is reported at the later offer. Pack limits are indices, so a highest pack of 2 needs
    // packs 0, 1 and 2, three in all, and a next car pack of 1 needs a second entry.
    const std::vector<Case> cases = {
        {"a key of scene 1 that reads as one of scene 11",
         {loading, CrossSceneRestaurant(json::array({Offer("Speed1")})), CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(),
          CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(), CrossSceneRestaurant(json::array({Offer("Speed")}))},
         11, "/objects/1/behaviours/0/fields/playerPrefky", "the purchase key \"Speed\" is saved as \"Speed11\", as is"},
        {"two offers of one restaurant on one key",
         {loading, CrossSceneRestaurant({Offer("Tips"), Offer("Tips")})},
         1, "/objects/2/behaviours/0/fields/playerPrefky", "the purchase key \"Tips\" is saved as \"Tips1\", as is"},
        {"an offer on an upgrade track's key",
         {loading, CrossSceneRestaurant(), CrossSceneRestaurant(json::array({Offer("BurgerProcessorLevel")}))},
         2, "/objects/1/behaviours/0/fields/playerPrefky", "the purchase key \"BurgerProcessorLevel\" is saved as"},
        {"a restaurant without a monetization anchor",
         {loading, CrossSceneRestaurant(), json::parse(R"({"objects": [{"behaviours": [{"type": "MoneyHandler"}, {"type": "ScenePositionHandler"}]}]})")},
         2, "/objects", "the restaurant has no monetization anchor"},
        {"six days on the daily bonus",
         {loading, CrossSceneRestaurant(json::parse(R"([{"children": [{"behaviours": [{"type": "DailyBonus",
             "fields": {"dayTakenImage": ["@a", "@b", "@c", "@d", "@e", "@f"]}}]}]}])"))},
         1, "/objects/1/children/0/behaviours/0/fields/dayTakenImage", "the daily bonus needs seven day images"},
        {"fewer packs than the highest pack",
         {loading, CrossSceneRestaurant(json::parse(R"([{"behaviours": [{"type": "LevelData", "fields": {"MyHavePackMax": 2}}]},
             {"behaviours": [{"type": "UIManager", "fields": {"packUI": ["@p0", "@p1"], "CarPack": ["@c0"]}}]}])"))},
         1, "/objects/2/behaviours/0/fields/packUI", "packUI holds 2 pack(s); LevelData.MyHavePackMax 2 needs at least 3"},
        {"no car pack at the next pack's index",
         {loading, CrossSceneRestaurant(json::parse(R"([{"behaviours": [{"type": "LevelData", "fields": {"CarNextPackage": 1}}]},
             {"behaviours": [{"type": "UIManager", "fields": {"packUI": ["@p0"], "CarPack": ["@c0"]}}]}])"))},
         1, "/objects/2/behaviours/0/fields/CarPack", "CarPack holds 1 pack(s); LevelData.CarNextPackage 1 needs more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneDocument> files;
        // The position in files is the scene number. A SceneDocument holds a pointer to the JSON,
        // which stays owned by the case.
        for (size_t i = 0; i < c.scenes.size(); ++i) files.push_back({"scene" + std::to_string(i) + ".json", &c.scenes[i]});
        const auto problems = CheckAcrossScenes(files);
        // Summing over all scenes catches a stray report elsewhere. Both counts are assertions
        // because the lines after them index into the result.
        size_t total = 0;
        for (const auto& p : problems) total += p.size();
        ASSERT_EQ(total, 1u);
        ASSERT_EQ(problems[c.scene].size(), 1u);
        EXPECT_EQ(problems[c.scene][0].file, "scene" + std::to_string(c.scene) + ".json");
        EXPECT_EQ(problems[c.scene][0].pointer, c.pointer);
        // Compares only the beginning, as the rest of the reason may go on to name the other
        // place.
        EXPECT_EQ(problems[c.scene][0].reason.rfind(c.reasonStart, 0), 0u) << problems[c.scene][0].reason;
    }
}

TEST(CrossSceneCheckTest, ASoundGameAndAnUnreadFileReportNothingHere) {
    const json loading = {{"objects", json::array()}};
    const json one = CrossSceneRestaurant(json::array({Offer("Speed")}));
    // With the scene number appended the two are saved as "Speed1" and "Speed2", so they do not
    // meet.
    const json two = CrossSceneRestaurant(json::array({Offer("Speed")}));  // the same key in another restaurant is another value
    // The null pointer stands for a file that could not be read. It must be passed over without a
    // problem of its own, yet it keeps its place in the list.
    const auto problems = CheckAcrossScenes({{"s0", &loading}, {"s1", &one}, {"s2", &two}, {"s3", nullptr}});
    for (const auto& p : problems) EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace fizz
