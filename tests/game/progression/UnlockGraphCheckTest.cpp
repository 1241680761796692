// validate's unlock-graph check on small scene files: a sound graph passes, and each fault is
// reported once, at the JSON pointer of the field at fault.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/progression/UnlockGraphCheck.h"

namespace fizz {
namespace {

using nlohmann::json;

// The registry opens with the opening panel; it offers marker1, which offers marker2; the fries
// sequence offers marker3.
json GraphRestaurant(const std::string& prefix) {
    // The prefix goes before each prefKey, so "A" gives AOpen, AM1, AM2 and AM3. The order of the
    // objects matters, because the tests address them by index: 2 is the opening panel, 3 holds
    // the markers and 4 the sequences. MapButtonUnlocker lists "@table", which has no unlocker,
    // and the graph still counts as sound; the same entry under FriesTableUnlocker is a fault.
    return json::parse(R"({"objects": [
      {"id": "handler", "behaviours": [{"type": "UnlockerHandler", "fields": {"firstUnlocker": "@open"}}]},
      {"id": "table", "active": false},
      {"id": "open", "behaviours": [{"type": "UIUnlocker", "fields": {"prefKey": ")" + prefix + R"(Open",
        "toUnlock": ["@table"], "toUnlockUnlockers": ["@marker1"]}}]},
      {"id": "markers", "children": [
        {"id": "marker1", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": ")" + prefix + R"(M1",
          "price": 10, "toUnlockUnlockers": ["@marker2"]}}]},
        {"id": "marker2", "behaviours": [{"type": "GroundUnlocker", "fields": {"prefKey": ")" + prefix + R"(M2", "price": 20}}]},
        {"id": "marker3", "behaviours": [{"type": "BoxUnlocker", "fields": {"prefKey": ")" + prefix + R"(M3"}}]}]},
      {"id": "sequences", "behaviours": [{"type": "FriesTableUnlocker", "fields": {"indexesOfUnlockers": ["@marker3"]}},
        {"type": "MapButtonUnlocker", "fields": {"indexesOfUnlockers": ["@table"]}}]}
    ]})");
}

// Runs the check over both scenes in one call, because some faults, such as a shared key, span two
// files. The check receives pointers to the two scenes, so they must stay alive during the call.
std::vector<std::string> Check(const json& first, const json& second) {
    TypeRegistry types;
    RegisterGameTypes(types);
    const auto problems = CheckUnlockGraph({{"one.json", &first}, {"two.json", &second}}, types);
    // The problems come grouped by scene. Flattening them loses nothing, as each line of text
    // begins with its file name.
    std::vector<std::string> lines;
    for (const auto& scene : problems)
        for (const LoadError& e : scene) lines.push_back(e.ToString());
    return lines;
}

TEST(UnlockGraphCheckTest, ASoundGraphInEachSceneHasNoProblem) {
    // The prefixes have to differ: with the same one, all four keys of the second scene would
    // clash with the first.
    EXPECT_EQ(Check(GraphRestaurant("A"), GraphRestaurant("B")), std::vector<std::string>{});
}

TEST(UnlockGraphCheckTest, EachFaultIsReportedAtItsField) {
    // Pointers to the unlocker behaviours of marker1 and marker2, the two that most of the faults
    // touch.
    const std::string m1 = "/objects/3/children/0/behaviours/0";
    const std::string m2 = "/objects/3/children/1/behaviours/0";
    struct Case {
        const char* fault;
        // Gets both scenes and changes them in place, so one case can damage either file.
        std::function<void(json& first, json& second)> damage;
        std::vector<std::string> expected;
    };
    // The expected lines are the complete output in order, so a follow-on report must be listed
    // too. In the last case, removing object 0 moves the opening panel from index 2 to 1, which is
    // why its pointer starts with /objects/1; that fault is reported once, not for each unlocker.
    const std::vector<Case> cases = {
        {"a key used in both scenes", [](json&, json& b) { b["objects"][2]["behaviours"][0]["fields"]["prefKey"] = "AOpen"; },
         {"two.json: /objects/2/behaviours/0/fields/prefKey: the unlocker key \"AOpen\" is already used by the "
          "unlocker at one.json /objects/2/behaviours/0; unlocker keys carry no scene number, so they must be "
          "unique across the game"}},
        {"a key used twice in one scene", [&](json& a, json&) { a["objects"][3]["children"][1]["behaviours"][0]["fields"]["prefKey"] = "AM1"; },
         {"one.json: " + m2 + "/fields/prefKey: the unlocker key \"AM1\" is already used by the unlocker at one.json " + m1 +
          "; unlocker keys carry no scene number, so they must be unique across the game"}},
        {"no key", [&](json& a, json&) { a["objects"][3]["children"][1]["behaviours"][0]["fields"].erase("prefKey"); },
         {"one.json: " + m2 + "/fields/prefKey: the unlocker has no prefKey, so it cannot remember its state"}},
        {"a next unlocker that is not there", [&](json& a, json&) {
             // Gives two reports: the bad name itself, and marker2, which has lost the only entry
             // that offered it.
             a["objects"][3]["children"][0]["behaviours"][0]["fields"]["toUnlockUnlockers"][0] = "@marker9"; },
         {"one.json: " + m1 + "/fields/toUnlockUnlockers/0: \"@marker9\" names no object of this scene",
          "one.json: " + m2 + ": the unlocker \"marker2\" is never offered: neither the UnlockerHandler's "
          "firstUnlocker nor an unlock sequence leads to it"}},
        {"a sequence offering an object with no unlocker", [](json& a, json&) {
             // Appended after "@marker3", so the fault is at index 1.
             a["objects"][4]["behaviours"][0]["fields"]["indexesOfUnlockers"].push_back("@table"); },
         {"one.json: /objects/4/behaviours/0/fields/indexesOfUnlockers/1: \"@table\" carries no unlocker, so "
          "offering it does nothing"}},
        {"an unlocker nothing offers", [](json& a, json&) {
             // No other entry offers marker3, so emptying this list cuts it off.
             a["objects"][4]["behaviours"][0]["fields"]["indexesOfUnlockers"] = json::array(); },
         {"one.json: /objects/3/children/2/behaviours/0: the unlocker \"marker3\" is never offered: neither the "
          "UnlockerHandler's firstUnlocker nor an unlock sequence leads to it"}},
        {"an unlocker that is its own next one", [&](json& a, json&) {
             // marker2 has no such field before; the assignment creates it as an array of one,
             // hence the index 0 in the pointer. marker1 still offers marker2, so no "never
             // offered" line follows.
             a["objects"][3]["children"][1]["behaviours"][0]["fields"]["toUnlockUnlockers"] = {"@marker2"}; },
         {"one.json: " + m2 + "/fields/toUnlockUnlockers/0: the unlocker \"marker2\" lists itself as its own next unlocker"}},
        {"no registry", [](json& a, json&) { a["objects"].erase(0); },
         {"one.json: /objects/1/behaviours/0: the scene has unlockers but no UnlockerHandler, so none of them is "
          "ever restored or offered"}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the damage of one does not carry over to the next.
        json a = GraphRestaurant("A"), b = GraphRestaurant("B");
        c.damage(a, b);
        EXPECT_EQ(Check(a, b), c.expected) << c.fault;
    }
}

}  // namespace
}  // namespace fizz
