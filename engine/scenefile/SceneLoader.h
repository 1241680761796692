// Builds scene objects, behaviours, data assets and template copies from JSON scene files,
// collecting every error of a file (file, JSON pointer, reason) rather than stopping at the first.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/scenefile/FieldCodec.h"
#include "engine/scenefile/FragmentPlan.h"
#include "engine/scenefile/LoadError.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

struct GameConfig;

// What building a copy needs as scratch (the objects made by plan index, the fields still to
// read), kept by whoever makes many copies so that each copy reuses the last one's room.
struct CopyScratch {
    struct PendingFields {
        void* target;
        const std::vector<FieldStep>* steps;
    };
    std::vector<GameObject*> built;
    std::vector<PendingFields> pending;
};

class SceneLoader final : public LoadContext {
public:
    // contentRoot: where "asset:name" and "template:name" look for assets/NAME.json and
    // templates/NAME.json; held by reference (the runtime's own setting), so it must outlive the loader.
    SceneLoader(Scene& scene, const TypeRegistry& registry, const GameConfig& config, const std::string& contentRoot,
                std::string file, std::vector<LoadError>& errors);

    // Reads a whole scene document into the (not yet live) scene. False when anything failed.
    bool LoadDocument(const nlohmann::json& document);
    // Builds one copy of a template under parent; returns its root, or null (the half-built copy is
    // removed) when the fragment does not load. The fragment is read on the first copy only (the
    // template keeps that reading); each copy still reads its field values, so what a value names
    // in the scene is looked up for every copy.
    GameObject* BuildCopy(const Template& t, Transform* parent);
    // Copies built from now on take their scratch room from `scratch` and leave it there.
    void UseScratch(CopyScratch& scratch) { scratch_ = &scratch; }

    // Reads a file as JSON; false with an error when it cannot be read or parsed.
    static bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::vector<LoadError>& errors);

    // LoadContext
    void Error(const std::string& pointer, const std::string& reason) override;
    const TypeRegistry& registry() const override { return registry_; }
    GameObject* ResolveObject(std::string_view id, const std::string& pointer) override;
    Asset* ResolveAsset(const std::string& name, const std::string& pointer) override;
    const Template* ResolveTemplate(const std::string& name, const std::string& pointer) override;
    bool ReadStruct(const TypeInfo& info, void* target, const nlohmann::json& value,
                    const std::string& pointer) override;
    Behaviour* FindBehaviourByTypeName(GameObject& object, std::string_view typeName) override;
    const TypeInfo* FindStruct(std::type_index type) const override;
    const std::vector<std::pair<std::string, long long>>* FindEnum(std::type_index type) const override;

private:
    using PendingFields = CopyScratch::PendingFields;
    // Makes the plan's objects and behaviours under parent (reporting the plan's problems on the
    // way) and queues their fields; returns the first root.
    GameObject* BuildPlanned(const FragmentPlan& plan, Transform* parent);
    bool ReadFields(const TypeInfo& info, void* target, const nlohmann::json* fields, const std::string& pointer);
    bool RunSteps(void* target, const std::vector<FieldStep>& steps);
    void ResolvePendingFields();
    bool ValidName(const std::string& name, const std::string& pointer, const char* what);
    // An assets/ or templates/ file: false when missing, or (reported once) when it does not read.
    bool ReadContentFile(const std::string& path, nlohmann::json& out);

    Scene& scene_;
    const TypeRegistry& registry_;
    const GameConfig& config_;
    const std::string& contentRoot_;
    std::string file_;
    std::vector<LoadError>& errors_;
    // What "@id" finds: the ids of the plan being built, each with the object made for it.
    const FragmentPlan* plan_ = nullptr;
    std::vector<GameObject*> built_;  // by the plan's object index
    // The object the last "@id" found, with its index, so that "@id/TypeName" finds its behaviour
    // by the plan's types rather than by asking the registry about each one.
    const GameObject* lastFound_ = nullptr;
    size_t lastFoundIndex_ = 0;
    std::map<std::string, std::pair<const nlohmann::json*, std::string>> declaredAssets_;
    std::vector<PendingFields> pending_;
    std::vector<std::unique_ptr<nlohmann::json>> ownedDocuments_;  // asset files read on demand
    std::set<std::string> brokenFiles_;
    bool inCopy_ = false;
    CopyScratch* scratch_ = nullptr;
};

}  // namespace fizz
