// A scene file's objects read once: every check that needs nothing of the scene a copy is made in
// (keys, types, names, layers, transforms, which field a key is), recorded with its pointer.
#include "engine/scenefile/FragmentPlan.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/scenefile/FieldCodec.h"
#include "engine/scenefile/GameConfig.h"
#include "engine/scenefile/JsonFile.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

namespace {

// Names the behaviour types that do have the field, so a field on the wrong behaviour (a button's
// onClick on its image) says where it belongs.
std::string UnknownFieldReason(const TypeRegistry& registry, const TypeInfo& info, const std::string& field) {
    // Only behaviour types that can be made are searched, so for a struct or asset type the count
    // stays 0 and the plain message is used.
    std::string owners;
    int count = 0;
    for (const std::string& name : registry.Names()) {
        const TypeInfo* other = registry.Find(name);
        if (info.kind != TypeInfo::Kind::Behaviour || !other || !other->makeBehaviour || !other->FindField(field))
            continue;
        // At most three owners are spelled out while the count goes on. With five owners A to E
        // the text is "A, B, C, ...", and with two it is "A, B".
        if (++count <= 3) owners += (owners.empty() ? "" : ", ") + name;
    }
    if (count == 0) return "unknown field of " + info.name;
    if (count > 3) owners += ", ...";
    return fmt::format("unknown field of {} (a field of {}: on the wrong behaviour?)", info.name, owners);
}

// What the plan reads itself (names, flags, vectors) needs no scene: this context only takes the
// problems down, through the same codecs a load uses, so the messages are the load's own.
class ProblemRecorder final : public LoadContext {
public:
    // Keeps a reference to the caller's list, so that list must outlive the recorder.
    ProblemRecorder(const TypeRegistry& registry, std::vector<std::pair<std::string, std::string>>& problems)
        : registry_(registry), problems_(problems) {}
    void Error(const std::string& pointer, const std::string& reason) override { problems_.emplace_back(pointer, reason); }
    const TypeRegistry& registry() const override { return registry_; }
    // The resolvers below return null without recording a problem. Whatever names something in a
    // scene is left to the build, which has a scene to look in.
    GameObject* ResolveObject(std::string_view, const std::string&) override { return nullptr; }
    Asset* ResolveAsset(const std::string&, const std::string&) override { return nullptr; }
    const Template* ResolveTemplate(const std::string&, const std::string&) override { return nullptr; }
    bool ReadStruct(const TypeInfo&, void*, const nlohmann::json&, const std::string&) override { return false; }
    Behaviour* FindBehaviourByTypeName(GameObject&, std::string_view) override { return nullptr; }
    // The registry also holds behaviours under their C++ types, so the kind is checked before the
    // type is handed out as a struct.
    const TypeInfo* FindStruct(std::type_index type) const override {
        const TypeInfo* info = registry_.Find(type);
        return info && info->kind == TypeInfo::Kind::Struct ? info : nullptr;
    }
    const std::vector<std::pair<std::string, long long>>* FindEnum(std::type_index type) const override {
        return registry_.EnumNames(type);
    }

private:
    const TypeRegistry& registry_;
    std::vector<std::pair<std::string, std::string>>& problems_;
};

// Walks the JSON objects depth first and fills the plan. A problem does not end the walk: the bad
// part is left at its default or skipped, so one pass reports as much as it can.
class FragmentPlanner {
public:
    FragmentPlanner(const TypeRegistry& registry, const GameConfig& config, FragmentPlan& plan, bool forCopies)
        : registry_(registry), config_(config), plan_(plan), read_(registry, plan.problems), forCopies_(forCopies) {}

    void Object(const nlohmann::json& o, const std::string& pointer, int parent);

private:
    void Error(const std::string& pointer, const std::string& reason) { plan_.problems.emplace_back(pointer, reason); }
    void Transform(const nlohmann::json& t, std::vector<std::pair<char, glm::vec3>>& out, const std::string& pointer);
    void Behaviours(const nlohmann::json& bs, int index, const std::string& pointer);

    const TypeRegistry& registry_;
    const GameConfig& config_;
    FragmentPlan& plan_;
    // Writes to the same list as Error(), so codec problems and the planner's own stay in the
    // order they were met. keepAt depends on that order.
    ProblemRecorder read_;
    bool forCopies_;
    // Shared by all roots given to this planner, so an id repeated under another root counts as a
    // duplicate too.
    std::set<std::string> ids_;
};

// Appends the object before going into its children, so a parent's index is always lower than its
// children's. Roots A (with children B and C) and D become 0, 1, 2 and 3, with parents -1, 0, 0
// and -1.
void FragmentPlanner::Object(const nlohmann::json& o, const std::string& pointer, int parent) {
    static const std::set<std::string> keys{"id", "name", "active", "tag", "layer", "keep", "transform", "behaviours", "children"};
    if (!o.is_object()) {
        Error(pointer, "expected an object, got " + JsonTypeName(o));
        return;
    }
    // An unknown key is reported but the object is still planned. The key is escaped because it
    // becomes part of a JSON pointer: "a/b" is written "a~1b".
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!keys.count(it.key())) Error(pointer + "/" + EscapeToken(it.key()), "unknown key");
    }
    // Taken before the append, so it is the new object's own position. The parent's child count
    // goes up only here, after the shape check, so a child that is not an object is not counted.
    const int index = static_cast<int>(plan_.objects.size());
    plan_.objects.emplace_back();
    if (parent >= 0) plan_.objects[static_cast<size_t>(parent)].children++;
    // By index from here on: the children below add to the list.
    auto self = [this, index]() -> ObjectPlan& { return plan_.objects[static_cast<size_t>(index)]; };
    self().parent = parent;
    if (auto n = o.find("name"); n != o.end()) FieldCodec<std::string>::Read(*n, self().name, read_, pointer + "/name");
    if (auto id = o.find("id"); id != o.end()) {
        std::string s;
        if (FieldCodec<std::string>::Read(*id, s, read_, pointer + "/id")) {
            // A second object with the same id still keeps it as its fileId, but only the first
            // goes into the lookup list. That leaves one entry for each id, and references find
            // the first object.
            if (!ids_.insert(s).second) Error(pointer + "/id", "duplicate id \"" + s + "\"");
            else plan_.ids.emplace_back(s, index);
            self().fileId = s;
        }
    }
    // The optional is set only when the key is there and reads well, so a build can tell "not
    // given" from an explicit true or false. The tag below works the same way.
    if (auto a = o.find("active"); a != o.end()) {
        bool active = true;
        if (FieldCodec<bool>::Read(*a, active, read_, pointer + "/active")) self().active = active;
    }
    if (auto t = o.find("tag"); t != o.end()) {
        std::string tag;
        if (FieldCodec<std::string>::Read(*t, tag, read_, pointer + "/tag")) self().tag = tag;
    }
    if (auto l = o.find("layer"); l != o.end()) {
        if (l->is_string()) {
            // Layer names become indices here, which ties the plan to this configuration's layer
            // list. FitsWith() compares that list before a plan is used again.
            int layer = config_.LayerIndex(l->get<std::string>());
            if (layer < 0) Error(pointer + "/layer", "unknown layer \"" + l->get<std::string>() + "\" (see layers in game.json)");
            else self().layer = layer;
        } else {
            Error(pointer + "/layer", "expected a layer name, got " + JsonTypeName(*l));
        }
    }
    if (auto k = o.find("keep"); k != o.end()) {
        bool keep = false;
        // An explicit false is accepted anywhere, even on a child; only true asks for something.
        if (FieldCodec<bool>::Read(*k, keep, read_, pointer + "/keep") && keep) {
            if (parent >= 0) {
                Error(pointer + "/keep", "only root objects can be kept across loads");
            } else {
                self().keep = true;
                // Only the first root that asks sets the position. If two problems were recorded
                // before it, keepAt is 2, and a build that must refuse the keep can report it
                // between the second and the third.
                if (plan_.keepPointer.empty()) {
                    plan_.keepAt = plan_.problems.size();
                    plan_.keepPointer = pointer + "/keep";
                }
            }
        }
    }
    // Passing a reference into the object is fine here because Transform() adds no objects, so the
    // list cannot move while it runs.
    if (auto t = o.find("transform"); t != o.end()) Transform(*t, self().transform, pointer + "/transform");
    if (auto bs = o.find("behaviours"); bs != o.end()) Behaviours(*bs, index, pointer + "/behaviours");
    if (auto cs = o.find("children"); cs != o.end()) {
        if (!cs->is_array()) Error(pointer + "/children", "expected an array of objects");
        else
            for (size_t i = 0; i < cs->size(); ++i) Object((*cs)[i], pointer + "/children/" + std::to_string(i), index);
    }
}

void FragmentPlanner::Transform(const nlohmann::json& t, std::vector<std::pair<char, glm::vec3>>& out,
                                const std::string& pointer) {
    if (!t.is_object()) {
        Error(pointer, "expected {position, rotation, scale}");
        return;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
        glm::vec3 v(0.0f);
        std::string p = pointer + "/" + EscapeToken(it.key());
        if (it.key() == "position") {
            if (FieldCodec<glm::vec3>::Read(*it, v, read_, p)) out.emplace_back('p', v);
        } else if (it.key() == "rotation") {
            if (FieldCodec<glm::vec3>::Read(*it, v, read_, p)) out.emplace_back('r', v);
        } else if (it.key() == "scale") {
            float uniform = 1.0f;
            // A single number scales all three axes: 2 is stored as (2, 2, 2). Anything else is
            // read as a vector, and a value that fails to read adds no entry.
            if (it->is_number()) {
                if (FieldCodec<float>::Read(*it, uniform, read_, p)) out.emplace_back('s', glm::vec3(uniform));
            } else if (FieldCodec<glm::vec3>::Read(*it, v, read_, p)) {
                out.emplace_back('s', v);
            }
        } else {
            Error(p, "unknown key (expected position, rotation, scale)");
        }
    }
}

void FragmentPlanner::Behaviours(const nlohmann::json& bs, int index, const std::string& pointer) {
    if (!bs.is_array()) {
        Error(pointer, "expected an array of {type, fields}");
        return;
    }
    // An entry with a bad shape or type is reported and left out, so positions in the plan can
    // differ from those in the file. With an unknown type at 0 and a good one at 1, the good one
    // is planned at 0, while its pointer still ends in "/1".
    for (size_t i = 0; i < bs.size(); ++i) {
        const auto& b = bs[i];
        std::string bp = pointer + "/" + std::to_string(i);
        if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
            Error(bp, "expected {\"type\": name, \"fields\": {...}}");
            continue;
        }
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
                Error(bp + "/" + EscapeToken(it.key()), "unknown key (expected type, fields, enabled)");
        }
        // Borrows the string from the JSON without a copy; the is_string() check above makes this
        // valid.
        const std::string& type = b["type"].get_ref<const std::string&>();
        const TypeInfo* info = registry_.Find(type);
        if (!info || info->kind != TypeInfo::Kind::Behaviour) {
            Error(bp + "/type", "unknown behaviour type \"" + type + "\"");
            continue;
        }
        if (!info->makeBehaviour) {
            Error(bp + "/type", "\"" + type + "\" is abstract and cannot be placed");
            continue;
        }
        BehaviourPlan plan;
        plan.info = info;
        // The name "@id/TypeName" finds it by: the one its made type is registered under.
        const TypeInfo* made = registry_.Find(info->type);
        // Points at a name held by the registry, so the plan must not be used after the registry
        // is gone.
        plan.registeredName = made ? &made->name : nullptr;
        if (auto e = b.find("enabled"); e != b.end()) {
            bool enabled = true;
            if (FieldCodec<bool>::Read(*e, enabled, read_, bp + "/enabled")) plan.enabled = enabled;
        }
        // Stays null when there is no "fields" key. PlanFields() still runs then, because missing
        // required fields have to be reported. Its result is not needed, since any problem is
        // already among the steps.
        const nlohmann::json* fields = nullptr;
        if (auto f = b.find("fields"); f != b.end()) fields = &*f;
        PlanFields(registry_, *info, fields, bp + "/fields", plan.steps, forCopies_);
        plan_.objects[static_cast<size_t>(index)].behaviours.push_back(std::move(plan));
    }
}

// Finds what a template's references name among its own objects, once the whole fragment is
// planned (a reference may name an object later in the file).
class TemplateReferencePlanner final : public ReferencePlanner {
public:
    explicit TemplateReferencePlanner(const FragmentPlan& plan) : plan_(plan) {}
    int FindObject(std::string_view id) const override { return plan_.FindId(id); }
    // As a copy's "@id/TypeName" finds it: the first of the object's behaviours registered so.
    int FindBehaviour(int object, std::string_view typeName) const override {
        // The index returned is a position among the planned behaviours, not in the file's array.
        // The object index must come from FindObject() and not be -1.
        const auto& planned = plan_.objects[static_cast<size_t>(object)].behaviours;
        for (size_t i = 0; i < planned.size(); ++i) {
            if (planned[i].registeredName && *planned[i].registeredName == typeName) return static_cast<int>(i);
        }
        return -1;
    }

private:
    const FragmentPlan& plan_;
};

void PlanTemplateReferences(FragmentPlan& plan) {
    const TemplateReferencePlanner planner(plan);
    for (ObjectPlan& object : plan.objects) {
        for (BehaviourPlan& behaviour : object.behaviours) {
            for (FieldStep& step : behaviour.steps) {
                // Problem steps have no field, and a value already read needs no reference lookup.
                // Both hooks must be present, as a planned result is of use only if it can be
                // bound in each copy.
                if (step.field && step.value && !step.read && step.field->planReferences && step.field->bindReferences)
                    step.planned = step.field->planReferences(*step.value, planner);
            }
        }
    }
}

}  // namespace

bool PlanFields(const TypeRegistry& registry, const TypeInfo& info, const nlohmann::json* fields,
                const std::string& pointer, std::vector<FieldStep>& steps, bool readValues) {
    if (fields && !fields->is_object()) {
        // Field problems go in as steps, not into the plan's problem list, so whoever runs the
        // steps reports them at their place among the reads.
        steps.push_back({nullptr, nullptr, pointer, "expected an object of field: value", nullptr, nullptr});
        return false;
    }
    if (fields) {
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const FieldInfo* f = info.FindField(it.key());
            std::string p = pointer + "/" + EscapeToken(it.key());
            if (!f) {
                steps.push_back({nullptr, nullptr, std::move(p), UnknownFieldReason(registry, info, it.key()), nullptr, nullptr});
                continue;
            }
            std::shared_ptr<const void> read;
            if (readValues && f->readValue && f->assign) {
                // A value with a problem is read (and reported) again by every copy, as before.
                std::vector<std::pair<std::string, std::string>> problems;
                // The recorder writes to a local list that is then dropped. If the value has a
                // problem, the step keeps only the JSON pointer and the reading is left to the
                // build.
                ProblemRecorder recorder(registry, problems);
                read = f->readValue(it.value(), recorder, p);
                if (!problems.empty()) read = nullptr;
            }
            steps.push_back({f, &it.value(), std::move(p), {}, std::move(read), nullptr});
        }
    }
    // Runs with no "fields" object too, so every required field is then reported. Only the key's
    // presence counts here; a null value passes.
    for (const FieldInfo& f : info.fields) {
        if (f.rule == FieldRule::Required && (!fields || !fields->contains(f.name)))
            steps.push_back({nullptr, nullptr, pointer, "missing required field \"" + f.name + "\" of " + info.name, nullptr, nullptr});
    }
    return true;
}

int FragmentPlan::FindId(std::string_view id) const {
    // A binary search, so ids must be sorted, which PlanFragment() does once the last object is
    // in. Before that the result cannot be relied on.
    auto it = std::lower_bound(ids.begin(), ids.end(), id,
                               [](const std::pair<std::string, int>& entry, std::string_view key) { return entry.first < key; });
    return it != ids.end() && it->first == id ? it->second : -1;
}

bool FragmentPlan::FitsWith(const TypeRegistry& r, const GameConfig& config) const {
    // The registry is compared by address because the plan holds pointers into it. Layers are
    // compared by content and order, since the plan stores their indices.
    return registry == &r && layers == config.layers;
}

void PlanFragment(const TypeRegistry& registry, const GameConfig& config, const nlohmann::json& roots, bool list,
                  const std::string& pointer, FragmentPlan& plan, bool forCopies) {
    plan.registry = &registry;
    plan.layers = config.layers;
    FragmentPlanner planner(registry, config, plan, forCopies);
    if (list) {
        for (size_t i = 0; i < roots.size(); ++i) planner.Object(roots[i], pointer + "/" + std::to_string(i), -1);
    } else {
        planner.Object(roots, pointer, -1);
    }
    // Must come before the references are planned, as they look ids up through FindId(). The
    // stored object indices are not affected by the sort.
    std::sort(plan.ids.begin(), plan.ids.end());
    if (forCopies) PlanTemplateReferences(plan);
}

std::shared_ptr<const FragmentPlan> PlanOf(const Template& t, const TypeRegistry& registry, const GameConfig& config) {
    if (t.plan && t.plan->FitsWith(registry, config)) return t.plan;
    auto plan = std::make_shared<FragmentPlan>();
    // The copy is made before planning because the steps point at values inside it. Planning from
    // the template's own fragment would tie the plan to that fragment's lifetime.
    plan->source = t.fragment;
    PlanFragment(registry, config, plan->source, false, t.pointer, *plan, true);
    // Replaces a plan that no longer fits. Holders of the old one keep it alive through their
    // shared pointer.
    t.plan = plan;
    return plan;
}

}  // namespace fizz
