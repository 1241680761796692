// A scene file's objects read once: what every copy builds (names, ids, flags, transforms, behaviour
// types, which field reads which value under which pointer) and the problems the reading found, so
// that a template's hundredth copy does no key checks, name lookups or pointer building.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fizz {

struct FieldInfo;
struct TypeInfo;
class TypeRegistry;
struct GameConfig;
struct Template;

// One thing reading a behaviour's (or asset's, or struct's) fields does, in file order: read a value
// into a field, or report a problem of the fields themselves.
struct FieldStep {
    const FieldInfo* field = nullptr;  // null: the step is the problem below
    const nlohmann::json* value = nullptr;
    std::string pointer;
    std::string reason;
    // The value already read, for a field whose value names nothing in a scene (FieldInfo::readValue):
    // each copy is given a copy of it instead of reading the JSON again.
    std::shared_ptr<const void> read;
    // For a template's reference to its own objects (FieldInfo::planReferences): what it names,
    // by plan index, so that each copy finds its own objects without reading the value.
    std::shared_ptr<const void> planned;
};

// The steps of one "fields" object of a type. False when the fields are not an object (no read
// follows that problem). With `readValues`, values that name nothing in a scene and read without a
// problem are read here, once.
bool PlanFields(const TypeRegistry& registry, const TypeInfo& info, const nlohmann::json* fields,
                const std::string& pointer, std::vector<FieldStep>& steps, bool readValues = false);

struct BehaviourPlan {
    const TypeInfo* info = nullptr;
    const std::string* registeredName = nullptr;  // what "@id/TypeName" names it by
    std::optional<bool> enabled;
    std::vector<FieldStep> steps;
};

struct ObjectPlan {
    int parent = -1;  // an earlier object of the plan, or -1: under whatever the copy is made under
    std::string name = "Object";
    std::optional<std::string> fileId;
    std::optional<bool> active;
    std::optional<std::string> tag;
    int layer = -1;     // -1: left as made
    bool keep = false;  // a root asking to be kept across loads
    // The transform's keys in file order: 'p'osition, 'r'otation (Euler degrees), 's'cale.
    std::vector<std::pair<char, glm::vec3>> transform;
    std::vector<BehaviourPlan> behaviours;
    size_t children = 0;
};

struct FragmentPlan {
    // Objects in the order they are made: each before its children, children in file order.
    std::vector<ObjectPlan> objects;
    // Problems of the objects themselves, in the order a build meets them. A root's "keep" is
    // checked where the build would meet it (the first keepAt problems come before it), since
    // whether it is allowed depends on what the copy is made under.
    std::vector<std::pair<std::string, std::string>> problems;  // pointer, reason
    size_t keepAt = 0;
    std::string keepPointer;  // of the root's "keep", when it asks
    // Each id of the fragment with the object that has it (the first, for a duplicate), by id.
    std::vector<std::pair<std::string, int>> ids;
    // What it was read with: a plan is used again only with the same types and layers.
    const TypeRegistry* registry = nullptr;
    std::vector<std::string> layers;
    // A template's plan keeps its own copy of the fragment, which the steps point into.
    nlohmann::json source;
    // Its copies take the blocks made ahead for them (Runtime::ReserveCopies).
    mutable bool copiesReserved = false;

    // The object of the plan with this id, or -1.
    int FindId(std::string_view id) const;
    bool FitsWith(const TypeRegistry& r, const GameConfig& config) const;
};

// Reads `roots` (an array of objects when `list`, else one object) at `pointer` into a plan. The
// JSON must outlive the plan (a template's plan holds it in `source`). `forCopies`: the plan will
// be built many times, so values that name nothing in a scene are read now (see PlanFields).
void PlanFragment(const TypeRegistry& registry, const GameConfig& config, const nlohmann::json& roots, bool list,
                  const std::string& pointer, FragmentPlan& plan, bool forCopies = false);

// The plan of a template's fragment, made on its first copy and kept with the template.
std::shared_ptr<const FragmentPlan> PlanOf(const Template& t, const TypeRegistry& registry,
                                           const GameConfig& config);

}  // namespace fizz
