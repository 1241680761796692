// The checks across scenes. Keys of one restaurant get its scene number appended with no
// separator, so "Offer1" in scene 1 and "Offer" in scene 11 are the same saved value: every full
// key is compared, the upgrade tracks' own keys included.
#include "CrossSceneCheck.h"

#include <fmt/format.h>

#include <functional>
#include <map>

#include "engine/scenefile/JsonFile.h"

namespace fizz {

namespace {

using nlohmann::json;

// Gathers problems that show only when the scenes of a game are seen together, along with some
// list-length checks inside each scene. For each loaded scene, ByType uses Walk to group the
// behaviours by type, keeping a pointer to their fields and a JSON pointer for messages.
// CheckAcrossScenes runs its checks on those groups and carries one map of full saved keys through
// all the scenes. The upgrade tracks' keys have to be in that map before the first purchase key is
// looked up.
struct Found {
    const json* fields;
    std::string pointer;  // of the behaviour
};

// Every behaviour of the scene's objects (children included; templates are copies made later).
void Walk(const json& objects, const std::string& at, const std::function<void(const json&, const std::string&)>& visit) {
    // The recursion passes on whatever "children" holds, so this test also ends the walk when that
    // is not an array.
    if (!objects.is_array()) return;
    for (size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        // Uses the array index, counting skipped entries too, so the path matches the file: a
        // nested behaviour is reported as /objects/2/children/0/behaviours/1.
        const std::string here = fmt::format("{}/{}", at, i);
        if (!o.is_object()) continue;
        if (auto b = o.find("behaviours"); b != o.end() && b->is_array()) {
            for (size_t k = 0; k < b->size(); ++k) {
                const json& behaviour = (*b)[k];
                if (behaviour.is_object()) visit(behaviour, fmt::format("{}/behaviours/{}", here, k));
            }
        }
        if (auto c = o.find("children"); c != o.end()) Walk(*c, here + "/children", visit);
    }
}

// The result points into `doc`, which must outlive it. Behaviours without a string type are
// dropped. One whose fields are missing or not an object gets the static empty object, so callers
// can look up fields without a null test.
std::map<std::string, std::vector<Found>> ByType(const json& doc) {
    std::map<std::string, std::vector<Found>> out;
    static const json kNoFields = json::object();
    if (auto objects = doc.find("objects"); objects != doc.end()) {
        Walk(*objects, "/objects", [&](const json& behaviour, const std::string& pointer) {
            auto type = behaviour.find("type");
            if (type == behaviour.end() || !type->is_string()) return;
            auto fields = behaviour.find("fields");
            out[type->get<std::string>()].push_back(
                {fields != behaviour.end() && fields->is_object() ? &*fields : &kNoFields, pointer});
        });
    }
    return out;
}

// A number written as 3.0 is a float to the JSON library, so it gives `absent` just as a missing
// field does.
long long IntField(const json& fields, const char* name, long long absent) {
    auto f = fields.find(name);
    return f != fields.end() && f->is_number_integer() ? f->get<long long>() : absent;
}

// A missing field or one that is not an array counts as 0, so the length checks report it like an
// empty list.
long long ListLength(const json& fields, const char* name) {
    auto f = fields.find(name);
    return f != fields.end() && f->is_array() ? static_cast<long long>(f->size()) : 0;
}

// The tracks' prefixes and tags, fixed by the controllers and the stand.
const char* const kTrackPrefixes[] = {"BurgerProcessor", "CokeProcessor", "FriedProcessor", "CustomerManager"};
// Each prefix is joined with each tag, so a scene reserves 4 x 6 = 24 keys, such as
// CokeProcessorWorkSpeed3 in scene 3, whether or not it has that track.
const char* const kTrackTags[] = {"Level", "MoneyUpgrade", "WorkSpeed", "StarCount", "UpgradePrice", "customerTime"};
// Behaviours whose field names a purchase key of their restaurant, with that field.
const std::pair<const char*, const char*> kPurchaseKeyFields[] = {{"UpgradePanel", "playerPrefky"}};

}  // namespace

std::vector<std::vector<LoadError>> CheckAcrossScenes(const std::vector<SceneDocument>& scenes) {
    std::vector<std::vector<LoadError>> problems(scenes.size());
    struct Owner {
        size_t scene;
        std::string pointer;  // empty: an upgrade track's own key
    };
    // Holds the first owner of each full key; emplace leaves an existing entry alone, so later
    // uses are compared with that owner.
    std::map<std::string, Owner> fullKeys;
    auto report = [&](size_t scene, const std::string& pointer, const std::string& reason) {
        problems[scene].push_back({scenes[scene].file, pointer, reason});
    };

    // This pass must finish before purchase keys are added. If a purchase key were in the map
    // first, the emplace of the track key would be ignored and the clash would go unseen.
    for (size_t i = 1; i < scenes.size(); ++i) {
        if (!scenes[i].doc) continue;
        for (const char* prefix : kTrackPrefixes)
            for (const char* tag : kTrackTags) fullKeys.emplace(fmt::format("{}{}{}", prefix, tag, i), Owner{i, ""});
    }

    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].doc) continue;  // reported by the scene's own check
        const auto types = ByType(*scenes[i].doc);
        // Returns a reference into this scene's `types`, or to a shared empty list, so the loops
        // below simply do nothing for a type the scene lacks.
        auto all = [&](const char* type) -> const std::vector<Found>& {
            static const std::vector<Found> kNone;
            auto it = types.find(type);
            return it == types.end() ? kNone : it->second;
        };

        // Scene 0 is left out of the key and anchor checks only; the daily bonus and pack checks
        // further down still cover it.
        if (i > 0) {
            for (const auto& [type, field] : kPurchaseKeyFields) {
                for (const Found& f : all(type)) {
                    auto key = f.fields->find(field);
                    if (key == f.fields->end() || !key->is_string()) continue;
                    const std::string full = key->get<std::string>() + std::to_string(i);
                    const std::string pointer = f.pointer + "/fields/" + EscapeToken(field);
                    // When the key is taken, `it` is the entry already there. The problem is filed
                    // under the scene visited later and names the first place. Two panels sharing
                    // a key within one scene clash in the same way.
                    auto [it, added] = fullKeys.emplace(full, Owner{i, pointer});
                    if (added) continue;
                    const Owner& first = it->second;
                    report(i, pointer,
                           first.pointer.empty()
                               ? fmt::format("the purchase key \"{}\" is saved as \"{}\", which is a key of an upgrade "
                                             "track of this restaurant",
                                             key->get<std::string>(), full)
                               : fmt::format("the purchase key \"{}\" is saved as \"{}\", as is the one at {} {}; a "
                                             "restaurant's keys end in its scene number, so they must differ "
                                             "across the game",
                                             key->get<std::string>(), full, scenes[first.scene].file, first.pointer));
                }
            }
            // A restaurant is a scene with a wallet; a scene without one has nobody to visit.
            bool anchored = all("MoneyHandler").empty();
            // One handler with a non-empty list is enough, however many the scene has.
            for (const Found& f : all("ScenePositionHandler")) anchored |= ListLength(*f.fields, "monetizationObjPositions") > 0;
            if (!anchored)
                report(i, "/objects",
                       "the restaurant has no monetization anchor (ScenePositionHandler.monetizationObjPositions), so "
                       "the rich visitor has nowhere to stand");
        }

        for (const Found& f : all("DailyBonus")) {
            const long long days = ListLength(*f.fields, "dayTakenImage");
            if (days != 7)
                report(i, f.pointer + "/fields/dayTakenImage",
                       fmt::format("the daily bonus needs seven day images, one per day, not {}", days));
        }

        const std::vector<Found>& data = all("LevelData");
        if (!data.empty()) {
            // Only the first LevelData counts. Without MyHavePackMax the value is 0, and packUI
            // must still hold one pack.
            const long long packMax = IntField(*data.front().fields, "MyHavePackMax", 0);
            const long long nextPack = IntField(*data.front().fields, "CarNextPackage", 0);
            for (const Found& ui : all("UIManager")) {
                if (long long n = ListLength(*ui.fields, "packUI"); n < packMax + 1)
                    report(i, ui.pointer + "/fields/packUI",
                           fmt::format("packUI holds {} pack(s); LevelData.MyHavePackMax {} needs at least {}", n,
                                       packMax, packMax + 1));
                // The same bound as for packUI, written the other way round: with CarNextPackage
                // 2, two entries fail and three pass.
                if (long long n = ListLength(*ui.fields, "CarPack"); n <= nextPack)
                    report(i, ui.pointer + "/fields/CarPack",
                           fmt::format("CarPack holds {} pack(s); LevelData.CarNextPackage {} needs more than {}", n,
                                       nextPack, nextPack));
            }
        }
    }
    return problems;
}

}  // namespace fizz
