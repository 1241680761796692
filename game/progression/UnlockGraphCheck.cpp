// The unlock graph read from the scene files. Which behaviours are unlockers, sequences or the
// registry is asked of the type registry (a trial instance of each type named), so a new kind of
// unlocker is checked without being listed here.
#include "game/progression/UnlockGraphCheck.h"

#include <fmt/format.h>

#include <deque>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Behaviour.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/progression/UnlockHandlersBaseClass.h"
#include "game/progression/UnlockSequences.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {

namespace {

// Turns each parsed scene file into a small graph of names and unlockers and checks it without
// running the scene. Roles sorts a behaviour type by building a trial instance, and Collect uses
// that role to choose which fields go into the SceneGraph and what must hold for the names in
// them. CheckUnlockGraph compares keys, resolves names against the scene's objects, and last walks
// from the starts to find unlockers that nothing offers. A graph lives for one scene, while the
// roles and the keys seen are shared by the whole run, so scene order decides which use of a key
// is the first.
enum class Role { Other, Unlocker, OfferingSequence, ActivatingSequence, Registry };

struct Name {
    std::string id;       // the object named, without "@" and a behaviour type
    std::string pointer;  // where it is named
};

// One unlocker behaviour. The id is that of the object carrying it and is empty when the object
// has none; key stays empty when prefKey is missing or is not a string.
struct Unlocker {
    std::string id, pointer, key;
    std::vector<Name> next;
};

// Filled by Collect for a single scene, because a name is resolved only among the objects of its
// own scene.
struct SceneGraph {
    std::map<std::string, std::string> objects;  // file id -> pointer
    std::vector<Unlocker> unlockers;
    std::vector<Name> starts;                       // firstUnlocker and the offering sequences' entries
    std::vector<Name> mustBeUnlockers;              // as starts, plus every unlocker's next ones
    std::vector<Name> named;                        // every object an unlocker or sequence names
    bool hasRegistry = false;
};

// Keeps the role of each type name for the whole run, so a type used in many scenes is built for
// trial only once.
class Roles {
public:
    explicit Roles(const TypeRegistry& types) : types_(types) {}
    Role Of(const std::string& typeName) {
        auto it = cache_.find(typeName);
        if (it != cache_.end()) return it->second;
        Role role = Role::Other;
        const TypeInfo* info = types_.Find(typeName);
        // A name the registry does not know, or one without a factory, leaves trial null; the
        // casts below then all give null and the role stays Other.
        std::unique_ptr<Behaviour> trial = info && info->makeBehaviour ? info->makeBehaviour() : nullptr;
        // The order of the tests matters: UnlockHandlersBaseClass comes last, so a type that
        // matches one of the two activating sequences is not taken for an offering one.
        if (dynamic_cast<UnlockerBaseClass*>(trial.get())) role = Role::Unlocker;
        else if (dynamic_cast<UnlockerHandler*>(trial.get())) role = Role::Registry;
        else if (dynamic_cast<CustomerUnlockHandler*>(trial.get()) || dynamic_cast<MapButtonUnlocker*>(trial.get()))
            role = Role::ActivatingSequence;
        else if (dynamic_cast<UnlockHandlersBaseClass*>(trial.get())) role = Role::OfferingSequence;
        cache_.emplace(typeName, role);
        return role;
    }

private:
    const TypeRegistry& types_;
    std::map<std::string, Role> cache_;
};

// "@id" or "@id/Type" -> id; anything else names no object.
bool ReadName(const nlohmann::json& value, const std::string& pointer, Name& out) {
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    // The size test comes first, so s[0] is read only when it exists and a lone "@" names nothing.
    if (s.size() < 2 || s[0] != '@') return false;
    // For "@stand/UIUnlocker" the slash is at 6, so substr(1, 5) gives "stand"; without a slash
    // the count is npos and the rest of the string is taken.
    out = Name{s.substr(1, s.find('/') == std::string::npos ? std::string::npos : s.find('/') - 1), pointer};
    return true;
}

// Entries that name no object are skipped, but the pointer keeps the place in the file's array:
// ["", "@a"] gives one name, whose pointer ends in /1. A missing field reads as an empty list.
std::vector<Name> ReadNames(const nlohmann::json& fields, const std::string& field, const std::string& pointer) {
    std::vector<Name> names;
    auto it = fields.find(field);
    if (it == fields.end() || !it->is_array()) return names;
    for (size_t i = 0; i < it->size(); ++i) {
        Name n;
        if (ReadName((*it)[i], pointer + "/" + field + "/" + std::to_string(i), n)) names.push_back(n);
    }
    return names;
}

// Walks the object tree depth first and extends the JSON pointer on the way down, as in
// /objects/0/children/2, so a problem can be reported at its exact place.
void Collect(const nlohmann::json& objects, const std::string& pointer, Roles& roles, SceneGraph& g) {
    if (!objects.is_array()) return;
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& o = objects[i];
        const std::string at = pointer + "/" + std::to_string(i);
        if (!o.is_object()) continue;
        std::string id;
        if (auto it = o.find("id"); it != o.end() && it->is_string()) {
            id = it->get<std::string>();
            // An object without an id gets no entry here, since nothing can name it, but its
            // behaviours and children are still read.
            g.objects.emplace(id, at);
        }
        if (auto bs = o.find("behaviours"); bs != o.end() && bs->is_array()) {
            for (size_t k = 0; k < bs->size(); ++k) {
                const nlohmann::json& b = (*bs)[k];
                // The tests run in this order because operator[] on a const json needs the key to
                // be present.
                if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) continue;
                const std::string bp = at + "/behaviours/" + std::to_string(k);
                // A static object, so that fields can be bound by reference in both cases without
                // a copy. A behaviour with no usable fields still counts, and reads as having none
                // set.
                static const nlohmann::json kNoFields = nlohmann::json::object();
                const nlohmann::json& fields = b.contains("fields") && b["fields"].is_object() ? b["fields"] : kNoFields;
                const std::string fp = bp + "/fields";
                // Each name must at least exist in the scene. unlockersOnly also asks that its
                // object carries an unlocker, and start makes it a point from which the
                // reachability walk begins.
                auto keep = [&](const std::vector<Name>& names, bool unlockersOnly, bool start) {
                    for (const Name& n : names) {
                        g.named.push_back(n);
                        if (unlockersOnly) g.mustBeUnlockers.push_back(n);
                        if (start) g.starts.push_back(n);
                    }
                };
                switch (roles.Of(b["type"].get<std::string>())) {
                case Role::Unlocker: {
                    Unlocker u{id, bp, "", ReadNames(fields, "toUnlockUnlockers", fp)};
                    if (auto key = fields.find("prefKey"); key != fields.end() && key->is_string())
                        u.key = key->get<std::string>();
                    // These objects need not be unlockers, so only their existence is checked.
                    keep(ReadNames(fields, "toUnlock", fp), false, false);
                    // Has to come before u is moved into the list, which would leave u.next
                    // without its names.
                    keep(u.next, true, false);
                    g.unlockers.push_back(std::move(u));
                    break;
                }
                case Role::OfferingSequence:
                    keep(ReadNames(fields, "indexesOfUnlockers", fp), true, true);
                    break;
                case Role::ActivatingSequence:
                    // These entries need only exist, and they are no starts: an unlocker listed
                    // only here still counts as never offered.
                    keep(ReadNames(fields, "indexesOfUnlockers", fp), false, false);
                    break;
                case Role::Registry: {
                    // Set even when firstUnlocker is missing or names nothing, because the
                    // sequences' entries can still be starts.
                    g.hasRegistry = true;
                    Name n;
                    if (auto first = fields.find("firstUnlocker");
                        first != fields.end() && ReadName(*first, fp + "/firstUnlocker", n))
                        keep({n}, true, true);
                    break;
                }
                case Role::Other:
                    break;
                }
            }
        }
        if (auto children = o.find("children"); children != o.end()) Collect(*children, at + "/children", roles, g);
    }
}

}  // namespace

std::vector<std::vector<LoadError>> CheckUnlockGraph(const std::vector<SceneDocument>& scenes,
                                                     const TypeRegistry& types) {
    std::vector<std::vector<LoadError>> problems(scenes.size());
    Roles roles(types);
    struct FirstUse {
        std::string file, pointer;
    };
    std::map<std::string, FirstUse> keys;  // across every scene: the keys carry no scene number
    for (size_t s = 0; s < scenes.size(); ++s) {
        // A scene that did not read or holds no objects keeps an empty list, so the results stay
        // in step with the scenes.
        if (!scenes[s].doc || !scenes[s].doc->is_object() || !scenes[s].doc->contains("objects")) continue;
        const std::string& file = scenes[s].file;
        auto report = [&](const std::string& pointer, std::string reason) {
            problems[s].push_back(LoadError{file, pointer, std::move(reason)});
        };
        SceneGraph g;
        Collect((*scenes[s].doc)["objects"], "/objects", roles, g);

        // The pointers lead into g.unlockers, which must not grow from here on.
        std::map<std::string, const Unlocker*> byId;
        for (const Unlocker& u : g.unlockers) {
            if (!u.id.empty()) byId.emplace(u.id, &u);
            if (u.key.empty()) {
                report(u.pointer + "/fields/prefKey", "the unlocker has no prefKey, so it cannot remember its state");
            } else if (auto [it, fresh] = keys.emplace(u.key, FirstUse{file, u.pointer}); !fresh) {
                // The first use stays in keys, so a key used three times gives two problems, both
                // pointing at the first use.
                report(u.pointer + "/fields/prefKey",
                       fmt::format("the unlocker key \"{}\" is already used by the unlocker at {} {}; unlocker keys "
                                   "carry no scene number, so they must be unique across the game",
                                   u.key, it->second.file, it->second.pointer));
            }
            for (const Name& n : u.next)
                if (n.id == u.id) report(n.pointer, fmt::format("the unlocker \"{}\" lists itself as its own next unlocker", u.id));
        }
        for (const Name& n : g.named)
            if (!g.objects.count(n.id)) report(n.pointer, fmt::format("\"@{}\" names no object of this scene", n.id));
        // Only names that exist are tested here, so a name already reported as missing does not
        // get a second problem.
        for (const Name& n : g.mustBeUnlockers)
            if (g.objects.count(n.id) && !byId.count(n.id))
                report(n.pointer, fmt::format("\"@{}\" carries no unlocker, so offering it does nothing", n.id));
        if (g.unlockers.empty()) continue;
        // One problem at the first unlocker stands for them all; the walk is skipped, since it
        // would only repeat it for others.
        if (!g.hasRegistry) {
            report(g.unlockers.front().pointer,
                   "the scene has unlockers but no UnlockerHandler, so none of them is ever restored or offered");
            continue;
        }
        // Whatever the registry offers first and the sequences offer, then their next ones.
        std::set<std::string> reached;
        std::deque<std::string> todo;
        for (const Name& n : g.starts) todo.push_back(n.id);
        while (!todo.empty()) {
            const std::string id = todo.front();
            todo.pop_front();
            auto it = byId.find(id);
            // An id is followed only on its first visit, which ends the walk on a loop: with A
            // leading to B and B back to A, the second A is dropped here.
            if (it == byId.end() || !reached.insert(id).second) continue;
            for (const Name& n : it->second->next) todo.push_back(n.id);
        }
        for (const Unlocker& u : g.unlockers) {
            if (u.id.empty()) {
                report(u.pointer, "the unlocker's object has no id, so nothing can offer it");
            } else if (!reached.count(u.id)) {
                report(u.pointer, fmt::format("the unlocker \"{}\" is never offered: neither the UnlockerHandler's "
                                              "firstUnlocker nor an unlock sequence leads to it",
                                              u.id));
            }
        }
    }
    return problems;
}

}  // namespace fizz
