// Builds scene objects, behaviours, data assets and template copies from JSON scene files,
// collecting every error of a file (file, JSON pointer, reason) rather than stopping at the first.
#include "engine/scenefile/SceneLoader.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "engine/scenefile/GameConfig.h"
#include "engine/scenefile/JsonFile.h"

namespace fizz {


// Tests integers before numbers in general because nlohmann's is_number() is also true for
// integers: 3 reads as "an integer", 3.5 as "a number". What matches no test is reported as
// "null".
std::string JsonTypeName(const nlohmann::json& value) {
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a boolean";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "null";
}

// Fills N floats at out from an array or, when N is 4, from a hex colour string. Each element goes
// through the float codec with its own pointer, so a bad third element of "/pos" is reported at
// "/pos/2". Reading stops at the first bad element, and the elements before it are already in out,
// so callers must not use out after false.
template <int N>
bool ReadVec(const nlohmann::json& v, float* out, LoadContext& ctx, const std::string& ptr) {
    if (N == 4 && v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // Only 7 or 9 characters pass: '#' plus three or four two-digit pairs. The length is
        // tested first, so s[0] is never read from an empty string.
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (ok) {
            // Every character is a hex digit (checked above); a template's colours are read for each copy.
            auto digit = [](char c) -> unsigned {
                // Setting bit 0x20 turns an upper-case letter into lower case, so 'B' and 'b' both
                // give 11. Digits sort before letters in ASCII, which is why one comparison with
                // '9' separates the two cases.
                return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
            };
            // Two hex digits make one channel from 0 to 255, scaled to 0..1 below. "#FF8000" gives
            // 255, 128 and 0, so out becomes 1.0, about 0.502, 0.0, and alpha stays at its default
            // of 255, which is 1.0.
            auto pair = [&](size_t at) { return digit(s[at]) * 16 + digit(s[at + 1]); };
            r = pair(1);
            g = pair(3);
            b = pair(5);
            if (s.size() == 9) a = pair(7);
            out[0] = static_cast<float>(r) / 255.0f;
            out[1] = static_cast<float>(g) / 255.0f;
            out[2] = static_cast<float>(b) / 255.0f;
            out[3] = static_cast<float>(a) / 255.0f;
            return true;
        }
        ctx.Error(ptr, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return false;
    }
    // Colours may leave out alpha: [r, g, b] reads as opaque.
    bool sizeOk = v.is_array() && (v.size() == static_cast<size_t>(N) || (N == 4 && v.size() == 3));
    if (!sizeOk) {
        ctx.Error(ptr, fmt::format("expected an array of {} numbers, got {}", N, JsonTypeName(v)));
        return false;
    }
    // Set before the loop, which covers only the elements present and would leave out[3] untouched
    // for a three-element colour.
    if (N == 4 && v.size() == 3) out[3] = 1.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!FieldCodec<float>::Read(v[i], out[i], ctx, ptr + "/" + std::to_string(i))) return false;
    }
    return true;
}
// The template's body lives in this source file, so other files can link only against the sizes
// instantiated here. A new vector size needs its own line.
template bool ReadVec<2>(const nlohmann::json&, float*, LoadContext&, const std::string&);
template bool ReadVec<3>(const nlohmann::json&, float*, LoadContext&, const std::string&);
template bool ReadVec<4>(const nlohmann::json&, float*, LoadContext&, const std::string&);

// Runs the string_view overload and copies its result, for callers that keep the name longer than
// the JSON value. On failure name is left as it was.
bool ParseReference(const nlohmann::json& v, const char* prefix, std::string& name, LoadContext& ctx,
                    const std::string& ptr) {
    std::string_view view;
    if (!ParseReference(v, prefix, view, ctx, ptr)) return false;
    name = view;
    return true;
}

// Splits a reference such as "asset:coin" with prefix "asset:" into the name "coin". The view
// points into the string held by v, so it is valid only while that JSON value lives unchanged.
bool ParseReference(const nlohmann::json& v, const char* prefix, std::string_view& name, LoadContext& ctx,
                    const std::string& ptr) {
    const std::string_view p = prefix;
    const std::string* s = v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
    // A string shorter than the prefix compares unequal, and one that is only the prefix is
    // refused too, so a successful call never yields an empty name.
    if (!s || s->compare(0, p.size(), p) != 0 || s->size() == p.size()) {
        // Built with fmt: GCC 12 at -O3 warns falsely (-Wrestrict) on the chain of string sums.
        ctx.Error(ptr, fmt::format("expected a reference \"{}...\", got {}", p,
                                   s ? fmt::format("\"{}\"", *s) : JsonTypeName(v)));
        return false;
    }
    name = std::string_view(*s).substr(p.size());
    return true;
}

SceneLoader::SceneLoader(Scene& scene, const TypeRegistry& registry, const GameConfig& config,
                         const std::string& contentRoot, std::string file, std::vector<LoadError>& errors)
    : scene_(scene),
      registry_(registry),
      config_(config),
      contentRoot_(contentRoot),
      file_(std::move(file)),
      errors_(errors) {}

bool SceneLoader::ReadJsonFile(const std::string& path, nlohmann::json& out, std::vector<LoadError>& errors) {
    JsonProblem problem;
    if (ReadJsonContent(path, out, problem)) return true;
    errors.push_back({path, problem.pointer, problem.reason});
    return false;
}

// False has two meanings that callers tell apart through brokenFiles_: a path listed there has
// already had its error reported, while any other path was simply not found and the caller reports
// the dangling reference itself.
bool SceneLoader::ReadContentFile(const std::string& path, nlohmann::json& out) {
    if (contentRoot_.empty() || brokenFiles_.count(path)) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // The file is there but does not read: its own error says why, once, whoever names it.
    std::vector<LoadError> readErrors;
    if (ReadJsonFile(path, out, readErrors)) return true;
    brokenFiles_.insert(path);
    errors_.insert(errors_.end(), readErrors.begin(), readErrors.end());
    return false;
}

void SceneLoader::Error(const std::string& pointer, const std::string& reason) {
    errors_.push_back({file_, pointer, reason});
}

// The slash is not among the allowed characters and ".." is refused, so a name cannot leave its
// folder when it is joined into a path: "door_v1.2" passes, "a/b" and "a..b" do not.
bool SceneLoader::ValidName(const std::string& name, const std::string& pointer, const char* what) {
    // Names become file names under the content folder: keep them to plain characters.
    bool ok = !name.empty() && name.find_first_not_of(
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
                                   std::string::npos && name.find("..") == std::string::npos;
    if (!ok) Error(pointer, fmt::format("\"{}\" is not a valid {} name (letters, digits, _ - . only)", name, what));
    return ok;
}

// Works in stages: declare assets and templates, build the objects, then read fields. Declarations
// come first so that a field can name any of them. Success is judged by whether the error list
// grew, so errors already in it from earlier work do not count.
bool SceneLoader::LoadDocument(const nlohmann::json& document) {
    size_t before = errors_.size();
    if (!document.is_object()) {
        Error("", "a scene file must be an object with \"objects\"");
        return false;
    }
    // Unknown keys are reported without stopping, so the known sections are still read and show
    // their own errors.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects" && it.key() != "assets" && it.key() != "templates")
            Error("/" + EscapeToken(it.key()), "unknown key (expected objects, assets, templates)");
    }
    // Assets are only recorded here, as pointers into document, and built when first named or in
    // the final loop. The document must therefore stay alive and unchanged until loading ends.
    if (auto assets = document.find("assets"); assets != document.end()) {
        if (!assets->is_object()) Error("/assets", "expected an object of name: {type, fields}");
        else
            for (auto it = assets->begin(); it != assets->end(); ++it) {
                std::string p = "/assets/" + EscapeToken(it.key());
                if (ValidName(it.key(), p, "asset")) declaredAssets_[it.key()] = {&it.value(), p};
            }
    }
    if (auto templates = document.find("templates"); templates != document.end()) {
        if (!templates->is_object()) Error("/templates", "expected an object of name: object");
        else
            for (auto it = templates->begin(); it != templates->end(); ++it) {
                std::string p = "/templates/" + EscapeToken(it.key());
                if (ValidName(it.key(), p, "template")) scene_.AddTemplate(Template{it.key(), file_, p, it.value(), nullptr});
            }
    }
    auto objects = document.find("objects");
    FragmentPlan plan;
    if (objects == document.end() || !objects->is_array()) {
        Error("/objects", "expected an array of objects");
    } else {
        PlanFragment(registry_, config_, *objects, true, "/objects", plan);
        BuildPlanned(plan, nullptr);
    }
    // From here on "@id" lookups go through this plan and the objects in built_. Both are dropped
    // before returning, because the plan is a local variable and plan_ would otherwise dangle.
    plan_ = &plan;
    ResolvePendingFields();
    // Every declared asset is built even when nothing names it, so its errors show too.
    for (auto& [name, decl] : declaredAssets_) ResolveAsset(name, decl.second);
    plan_ = nullptr;
    built_.clear();
    return errors_.size() == before;
}

GameObject* SceneLoader::BuildPlanned(const FragmentPlan& plan, Transform* parent) {
    // keepAt is the place among the problems where the error about keeping a non-root object
    // belongs, so errors come out in order. With three problems and keepAt 1, problem 0 is
    // reported first, then the keep error, then problems 1 and 2. The clamp keeps a larger keepAt
    // within the list.
    const size_t keepAt = std::min(plan.keepAt, plan.problems.size());
    for (size_t i = 0; i < keepAt; ++i) Error(plan.problems[i].first, plan.problems[i].second);
    if (parent && !plan.keepPointer.empty()) Error(plan.keepPointer, "only root objects can be kept across loads");
    for (size_t i = keepAt; i < plan.problems.size(); ++i) Error(plan.problems[i].first, plan.problems[i].second);
    built_.clear();
    built_.reserve(plan.objects.size());
    pending_.reserve(pending_.size() + plan.objects.size() * 2);
    for (const ObjectPlan& op : plan.objects) {
        // A negative parent index marks a root of the plan, which goes under the caller's parent,
        // or to the top level of the scene when that is null.
        Transform* under = op.parent < 0 ? parent : &built_[static_cast<size_t>(op.parent)]->transform();
        GameObject& obj = scene_.CreateObject(op.name, under);
        if (op.fileId) obj.fileId = *op.fileId;
        if (op.active) obj.SetActive(*op.active);  // no hooks yet
        if (op.tag) obj.tag = *op.tag;
        if (op.layer >= 0) obj.layer = op.layer;
        if (op.keep && !under) obj.KeepAcrossLoads();  // once the scene is live
        if (op.children > 1) obj.transform().ReserveChildren(op.children);
        if (op.behaviours.size() > 1) obj.ReserveBehaviours(op.behaviours.size());
        for (const auto& [what, v] : op.transform) {
            if (what == 'p') obj.transform().SetLocalPosition(v);
            else if (what == 'r') obj.transform().SetLocalEulerAngles(v);
            else obj.transform().SetLocalScale(v);
        }
        for (const BehaviourPlan& b : op.behaviours) {
            auto behaviour = b.info->makeBehaviour();
            if (b.enabled) behaviour->SetEnabled(*b.enabled);
            // The raw pointer is taken before ownership moves to the object, since the queued
            // fields still need to reach the behaviour.
            Behaviour* raw = behaviour.get();
            obj.Attach(std::move(behaviour));
            pending_.push_back({raw, &b.steps});
        }
        built_.push_back(&obj);
    }
    return built_.empty() ? nullptr : built_.front();
}

// Each step takes one of four routes: a value parsed in advance is assigned, a planned reference
// is bound through built_, a remaining field is read from its JSON, and a step without a field
// reports its stored reason. When bindReferences returns false, the step falls through to the
// ordinary read. One failing step does not stop the next.
bool SceneLoader::RunSteps(void* target, const std::vector<FieldStep>& steps) {
    size_t before = errors_.size();
    for (const FieldStep& step : steps) {
        if (step.read) step.field->assign(target, step.read.get());
        else if (step.planned && step.field->bindReferences(target, step.planned.get(), built_)) continue;
        else if (step.field) step.field->read(target, *step.value, *this, step.pointer);
        else Error(step.pointer, step.reason);
    }
    return errors_.size() == before;
}

// Plans and runs the steps at once, unlike a behaviour's queued fields, so the local step list
// lives long enough.
bool SceneLoader::ReadFields(const TypeInfo& info, void* target, const nlohmann::json* fields,
                             const std::string& pointer) {
    std::vector<FieldStep> steps;
    PlanFields(registry_, info, fields, pointer, steps);
    return RunSteps(target, steps);
}

void SceneLoader::ResolvePendingFields() {
    // Fields are read once every object exists, so references may point forward in the file.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) RunSteps(p.target, *p.steps);
    // Its room is kept for the next copy, unless reading queued more meanwhile.
    if (pending_.empty()) {
        pending.clear();
        pending_ = std::move(pending);
    }
}

// Looks first among the objects of the plan being built, then, for a copy only, in the scene. An
// id used inside a template therefore finds that copy's own object before one in the scene with
// the same id.
GameObject* SceneLoader::ResolveObject(std::string_view id, const std::string& pointer) {
    // Cleared first so that a scene object or a failed lookup leaves no stale match. Only a hit in
    // the plan sets it, which lets FindBehaviourByTypeName use the plan's types for that object.
    lastFound_ = nullptr;
    if (plan_) {
        if (int index = plan_->FindId(id); index >= 0 && static_cast<size_t>(index) < built_.size()) {
            lastFound_ = built_[static_cast<size_t>(index)];
            lastFoundIndex_ = static_cast<size_t>(index);
            return built_[static_cast<size_t>(index)];
        }
    }
    // A template copy may also point at objects of the scene it is made in.
    if (inCopy_) {
        if (GameObject* o = scene_.FindByFileId(std::string(id))) return o;
    }
    Error(pointer, "dangling reference: no object with id \"" + std::string(id) + "\"");
    return nullptr;
}

// Returns the scene's asset if it is already there, otherwise builds it from this file's
// declaration or from assets/NAME.json. A declaration in the file wins over a content file of the
// same name.
Asset* SceneLoader::ResolveAsset(const std::string& name, const std::string& pointer) {
    if (Asset* a = scene_.FindAsset(name)) return a;
    if (!ValidName(name, pointer, "asset")) return nullptr;
    const nlohmann::json* decl = nullptr;
    std::string declPointer, declFile = file_;
    if (auto it = declaredAssets_.find(name); it != declaredAssets_.end()) {
        decl = it->second.first;
        declPointer = it->second.second;
    } else {
        std::string path = contentRoot_ + "/assets/" + name + ".json";
        nlohmann::json doc;
        if (!ReadContentFile(path, doc)) {
            if (!brokenFiles_.count(path))
                Error(pointer, "dangling reference: no asset \"" + name + "\" in this file or in assets/" + name + ".json");
            return nullptr;
        }
        // Held through unique_ptr so that decl stays valid when reading this asset's fields loads
        // another asset and the vector grows.
        ownedDocuments_.push_back(std::make_unique<nlohmann::json>(std::move(doc)));
        decl = ownedDocuments_.back().get();
        declFile = path;
    }
    // Error() reports against file_, so it names the asset's own file while the asset is read. The
    // saved value is a local, so assets that load further assets each restore their caller's file.
    std::string savedFile = file_;
    file_ = declFile;
    Asset* result = nullptr;
    if (!decl->is_object() || !decl->contains("type") || !(*decl)["type"].is_string()) {
        Error(declPointer, "an asset must be {\"type\": name, \"fields\": {...}}");
    } else {
        for (auto it = decl->begin(); it != decl->end(); ++it) {
            if (it.key() != "type" && it.key() != "fields") Error(declPointer + "/" + EscapeToken(it.key()), "unknown key (expected type, fields)");
        }
        std::string type = (*decl)["type"].get<std::string>();
        const TypeInfo* info = registry_.Find(type);
        if (!info || info->kind != TypeInfo::Kind::Asset || !info->makeAsset) {
            Error(declPointer + "/type", "unknown data asset type \"" + type + "\"");
        } else {
            auto asset = info->makeAsset();
            asset->name = name;
            result = asset.get();
            scene_.AddAsset(std::move(asset));  // added first, so assets may name each other
            const nlohmann::json* fields = decl->contains("fields") ? &(*decl)["fields"] : nullptr;
            // An asset naming this one back gets the existing object from FindAsset instead of
            // recursing forever, though its fields may still be partly read then. OnLoaded waits
            // until this call returns.
            ReadFields(*info, result, fields, declPointer + "/fields");
            result->OnLoaded();
        }
    }
    file_ = savedFile;
    return result;
}

const Template* SceneLoader::ResolveTemplate(const std::string& name, const std::string& pointer) {
    if (const Template* t = scene_.FindTemplate(name)) return t;
    if (!ValidName(name, pointer, "template")) return nullptr;
    std::string path = contentRoot_ + "/templates/" + name + ".json";
    nlohmann::json doc;
    if (!ReadContentFile(path, doc)) {
        if (!brokenFiles_.count(path))
            Error(pointer, "dangling reference: no template \"" + name + "\" in this file or in templates/" + name + ".json");
        return nullptr;
    }
    // The pointer is empty because the whole file is the template's object, while a template
    // declared in a scene file carries "/templates/NAME". Storing path as the file lets BuildCopy
    // report errors against it.
    return &scene_.AddTemplate(Template{name, path, "", std::move(doc), nullptr});
}

// A struct's JSON object is itself the set of fields, with no "fields" wrapper as an asset has, so
// value is passed on whole.
bool SceneLoader::ReadStruct(const TypeInfo& info, void* target, const nlohmann::json& value,
                             const std::string& pointer) {
    if (!value.is_object()) {
        Error(pointer, "expected an object (" + info.name + "), got " + JsonTypeName(value));
        return false;
    }
    return ReadFields(info, target, &value, pointer);
}

Behaviour* SceneLoader::FindBehaviourByTypeName(GameObject& object, std::string_view typeName) {
    // An object just built from the plan carries exactly the plan's behaviours, in its order.
    if (plan_ && &object == lastFound_ && lastFoundIndex_ < plan_->objects.size()) {
        const auto& planned = plan_->objects[lastFoundIndex_].behaviours;
        // Equal counts are required before planned types are matched to behaviours by index. If
        // they differ, the indices cannot be relied on and the registry is asked about each
        // behaviour below. Either way the first match wins.
        if (planned.size() == object.behaviours().size()) {
            for (size_t i = 0; i < planned.size(); ++i) {
                if (planned[i].registeredName && *planned[i].registeredName == typeName) return object.behaviours()[i].get();
            }
            return nullptr;
        }
    }
    for (auto& b : object.behaviours()) {
        if (registry_.NameOf(*b) == typeName) return b.get();
    }
    return nullptr;
}

const TypeInfo* SceneLoader::FindStruct(std::type_index type) const {
    const TypeInfo* info = registry_.Find(type);
    return info && info->kind == TypeInfo::Kind::Struct ? info : nullptr;
}

const std::vector<std::pair<std::string, long long>>* SceneLoader::FindEnum(std::type_index type) const {
    return registry_.EnumNames(type);
}

// Sets the loader's file, plan, built objects and pending fields aside, builds the copy with its
// own, then puts them back, so a copy leaves the surrounding state as it found it. The local
// shared_ptr keeps the plan, and the steps queued from it, alive until the fields are read.
GameObject* SceneLoader::BuildCopy(const Template& t, Transform* parent) {
    size_t before = errors_.size();
    std::shared_ptr<const FragmentPlan> plan = PlanOf(t, registry_, config_);
    std::string savedFile;
    const bool otherFile = file_ != t.file;
    if (otherFile) savedFile = std::exchange(file_, t.file);
    inCopy_ = true;
    const FragmentPlan* savedPlan = std::exchange(plan_, plan.get());
    std::vector<GameObject*> savedBuilt = std::move(built_);
    std::vector<PendingFields> savedPending = std::move(pending_);
    if (scratch_) {
        built_ = std::move(scratch_->built);
        pending_ = std::move(scratch_->pending);
        pending_.clear();
    }
    GameObject* root = BuildPlanned(*plan, parent);
    ResolvePendingFields();
    plan_ = savedPlan;
    if (scratch_) {
        // Clearing before the move hands back empty vectors that keep their capacity, so the next
        // copy can fill them without allocating and no pointers to this copy's objects remain in
        // the scratch.
        built_.clear();
        pending_.clear();
        scratch_->built = std::move(built_);
        scratch_->pending = std::move(pending_);
    }
    built_ = std::move(savedBuilt);
    pending_ = std::move(savedPending);
    lastFound_ = nullptr;
    inCopy_ = false;
    if (otherFile) file_ = std::move(savedFile);
    // Checked only after the loader's state is restored. Any error added during the copy,
    // including one from an asset it loaded, discards the whole copy.
    if (errors_.size() != before && root) {
        scene_.DiscardUnstarted(root);
        return nullptr;
    }
    return root;
}

}  // namespace fizz
