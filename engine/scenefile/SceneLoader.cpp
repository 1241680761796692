// Builds scene objects, behaviours, data assets and template copies from JSON scene files,
// collecting every error of a file (file, JSON pointer, reason) rather than stopping at the first.
#include "engine/scenefile/SceneLoader.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/scenefile/GameConfig.h"
#include "engine/scenefile/JsonFile.h"

namespace fizz {

namespace {
bool ReadVec3(const nlohmann::json& v, glm::vec3& out, LoadContext& ctx, const std::string& ptr) {
    return FieldCodec<glm::vec3>::Read(v, out, ctx, ptr);
}

// Names the behaviour types that do have the field, so a field on the wrong behaviour (a button's
// onClick on its image) says where it belongs.
std::string UnknownFieldReason(const TypeRegistry& registry, const TypeInfo& info, const std::string& field) {
    std::string owners;
    int count = 0;
    for (const std::string& name : registry.Names()) {
        const TypeInfo* other = registry.Find(name);
        if (info.kind != TypeInfo::Kind::Behaviour || !other || !other->makeBehaviour || !other->FindField(field))
            continue;
        if (++count <= 3) owners += (owners.empty() ? "" : ", ") + name;
    }
    if (count == 0) return "unknown field of " + info.name;
    if (count > 3) owners += ", ...";
    return fmt::format("unknown field of {} (a field of {}: on the wrong behaviour?)", info.name, owners);
}
}  // namespace

std::string JsonTypeName(const nlohmann::json& value) {
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a boolean";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "null";
}

template <int N>
bool ReadVec(const nlohmann::json& v, float* out, LoadContext& ctx, const std::string& ptr) {
    if (N == 4 && v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (ok) {
            r = std::stoul(s.substr(1, 2), nullptr, 16);
            g = std::stoul(s.substr(3, 2), nullptr, 16);
            b = std::stoul(s.substr(5, 2), nullptr, 16);
            if (s.size() == 9) a = std::stoul(s.substr(7, 2), nullptr, 16);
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
    if (N == 4 && v.size() == 3) out[3] = 1.0f;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!FieldCodec<float>::Read(v[i], out[i], ctx, ptr + "/" + std::to_string(i))) return false;
    }
    return true;
}
template bool ReadVec<2>(const nlohmann::json&, float*, LoadContext&, const std::string&);
template bool ReadVec<3>(const nlohmann::json&, float*, LoadContext&, const std::string&);
template bool ReadVec<4>(const nlohmann::json&, float*, LoadContext&, const std::string&);

bool ParseReference(const nlohmann::json& v, const char* prefix, std::string& name, LoadContext& ctx,
                    const std::string& ptr) {
    std::string p = prefix;
    if (!v.is_string() || v.get<std::string>().rfind(p, 0) != 0 || v.get<std::string>().size() == p.size()) {
        // Built with fmt: GCC 12 at -O3 warns falsely (-Wrestrict) on the chain of string sums.
        ctx.Error(ptr, fmt::format("expected a reference \"{}...\", got {}", p,
                                   v.is_string() ? fmt::format("\"{}\"", v.get<std::string>()) : JsonTypeName(v)));
        return false;
    }
    name = v.get<std::string>().substr(p.size());
    return true;
}

SceneLoader::SceneLoader(Scene& scene, const TypeRegistry& registry, const GameConfig& config,
                         std::string contentRoot, std::string file, std::vector<LoadError>& errors)
    : scene_(scene),
      registry_(registry),
      config_(config),
      contentRoot_(std::move(contentRoot)),
      file_(std::move(file)),
      errors_(errors) {}

bool SceneLoader::ReadJsonFile(const std::string& path, nlohmann::json& out, std::vector<LoadError>& errors) {
    JsonProblem problem;
    if (ReadJsonContent(path, out, problem)) return true;
    errors.push_back({path, problem.pointer, problem.reason});
    return false;
}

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

bool SceneLoader::ValidName(const std::string& name, const std::string& pointer, const char* what) {
    // Names become file names under the content folder: keep them to plain characters.
    bool ok = !name.empty() && name.find_first_not_of(
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") ==
                                   std::string::npos && name.find("..") == std::string::npos;
    if (!ok) Error(pointer, fmt::format("\"{}\" is not a valid {} name (letters, digits, _ - . only)", name, what));
    return ok;
}

bool SceneLoader::LoadDocument(const nlohmann::json& document) {
    size_t before = errors_.size();
    if (!document.is_object()) {
        Error("", "a scene file must be an object with \"objects\"");
        return false;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects" && it.key() != "assets" && it.key() != "templates")
            Error("/" + EscapeToken(it.key()), "unknown key (expected objects, assets, templates)");
    }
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
                if (ValidName(it.key(), p, "template")) scene_.AddTemplate(Template{it.key(), file_, p, it.value()});
            }
    }
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
        Error("/objects", "expected an array of objects");
    } else {
        for (size_t i = 0; i < objects->size(); ++i) BuildObject((*objects)[i], "/objects/" + std::to_string(i), nullptr);
    }
    ResolvePendingFields();
    // Every declared asset is built even when nothing names it, so its errors show too.
    for (auto& [name, decl] : declaredAssets_) ResolveAsset(name, decl.second);
    return errors_.size() == before;
}

GameObject* SceneLoader::BuildObject(const nlohmann::json& o, const std::string& pointer, Transform* parent) {
    static const std::set<std::string> keys{"id", "name", "active", "tag", "layer", "keep", "transform", "behaviours", "children"};
    if (!o.is_object()) {
        Error(pointer, "expected an object, got " + JsonTypeName(o));
        return nullptr;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!keys.count(it.key())) Error(pointer + "/" + EscapeToken(it.key()), "unknown key");
    }
    std::string name = "Object";
    if (auto n = o.find("name"); n != o.end()) FieldCodec<std::string>::Read(*n, name, *this, pointer + "/name");
    GameObject& obj = scene_.CreateObject(name, parent);
    if (auto id = o.find("id"); id != o.end()) {
        std::string s;
        if (FieldCodec<std::string>::Read(*id, s, *this, pointer + "/id")) {
            if (ids_.count(s)) Error(pointer + "/id", "duplicate id \"" + s + "\"");
            else ids_[s] = &obj;
            obj.fileId = s;
        }
    }
    if (auto a = o.find("active"); a != o.end()) {
        bool active = true;
        if (FieldCodec<bool>::Read(*a, active, *this, pointer + "/active")) obj.SetActive(active);  // no hooks yet
    }
    if (auto t = o.find("tag"); t != o.end()) FieldCodec<std::string>::Read(*t, obj.tag, *this, pointer + "/tag");
    if (auto l = o.find("layer"); l != o.end()) {
        if (l->is_string()) {
            int index = config_.LayerIndex(l->get<std::string>());
            if (index < 0) Error(pointer + "/layer", "unknown layer \"" + l->get<std::string>() + "\" (see layers in game.json)");
            else obj.layer = index;
        } else {
            Error(pointer + "/layer", "expected a layer name, got " + JsonTypeName(*l));
        }
    }
    if (auto k = o.find("keep"); k != o.end()) {
        bool keep = false;
        if (FieldCodec<bool>::Read(*k, keep, *this, pointer + "/keep") && keep) {
            if (parent) Error(pointer + "/keep", "only root objects can be kept across loads");
            else obj.KeepAcrossLoads();  // once the scene is live
        }
    }
    if (auto t = o.find("transform"); t != o.end()) ReadTransform(*t, obj.transform(), pointer + "/transform");
    if (auto bs = o.find("behaviours"); bs != o.end()) {
        if (!bs->is_array()) {
            Error(pointer + "/behaviours", "expected an array of {type, fields}");
        } else {
            for (size_t i = 0; i < bs->size(); ++i) {
                const auto& b = (*bs)[i];
                std::string bp = pointer + "/behaviours/" + std::to_string(i);
                if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
                    Error(bp, "expected {\"type\": name, \"fields\": {...}}");
                    continue;
                }
                for (auto it = b.begin(); it != b.end(); ++it) {
                    if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
                        Error(bp + "/" + EscapeToken(it.key()), "unknown key (expected type, fields, enabled)");
                }
                std::string type = b["type"].get<std::string>();
                const TypeInfo* info = registry_.Find(type);
                if (!info || info->kind != TypeInfo::Kind::Behaviour) {
                    Error(bp + "/type", "unknown behaviour type \"" + type + "\"");
                    continue;
                }
                if (!info->makeBehaviour) {
                    Error(bp + "/type", "\"" + type + "\" is abstract and cannot be placed");
                    continue;
                }
                auto behaviour = info->makeBehaviour();
                if (auto e = b.find("enabled"); e != b.end()) {
                    bool en = true;
                    if (FieldCodec<bool>::Read(*e, en, *this, bp + "/enabled")) behaviour->SetEnabled(en);
                }
                Behaviour* raw = behaviour.get();
                obj.Attach(std::move(behaviour));
                const nlohmann::json* fields = nullptr;
                if (auto f = b.find("fields"); f != b.end()) fields = &*f;
                pending_.push_back({raw, info, fields, bp + "/fields", file_});
            }
        }
    }
    if (auto cs = o.find("children"); cs != o.end()) {
        if (!cs->is_array()) Error(pointer + "/children", "expected an array of objects");
        else
            for (size_t i = 0; i < cs->size(); ++i)
                BuildObject((*cs)[i], pointer + "/children/" + std::to_string(i), &obj.transform());
    }
    return &obj;
}

void SceneLoader::ReadTransform(const nlohmann::json& t, Transform& transform, const std::string& pointer) {
    if (!t.is_object()) {
        Error(pointer, "expected {position, rotation, scale}");
        return;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
        glm::vec3 v(0.0f);
        std::string p = pointer + "/" + EscapeToken(it.key());
        if (it.key() == "position") {
            if (ReadVec3(*it, v, *this, p)) transform.SetLocalPosition(v);
        } else if (it.key() == "rotation") {
            if (ReadVec3(*it, v, *this, p)) transform.SetLocalEulerAngles(v);
        } else if (it.key() == "scale") {
            float uniform = 1.0f;
            if (it->is_number()) {
                if (FieldCodec<float>::Read(*it, uniform, *this, p)) transform.SetLocalScale(glm::vec3(uniform));
            } else if (ReadVec3(*it, v, *this, p)) {
                transform.SetLocalScale(v);
            }
        } else {
            Error(p, "unknown key (expected position, rotation, scale)");
        }
    }
}

bool SceneLoader::ReadFields(const TypeInfo& info, void* target, const nlohmann::json* fields,
                             const std::string& pointer) {
    size_t before = errors_.size();
    if (fields && !fields->is_object()) {
        Error(pointer, "expected an object of field: value");
        return false;
    }
    if (fields) {
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const FieldInfo* f = info.FindField(it.key());
            std::string p = pointer + "/" + EscapeToken(it.key());
            if (!f) {
                Error(p, UnknownFieldReason(registry_, info, it.key()));
                continue;
            }
            f->read(target, it.value(), *this, p);
        }
    }
    for (const FieldInfo& f : info.fields) {
        if (f.rule == FieldRule::Required && (!fields || !fields->contains(f.name)))
            Error(pointer, "missing required field \"" + f.name + "\" of " + info.name);
    }
    return errors_.size() == before;
}

void SceneLoader::ResolvePendingFields() {
    // Fields are read once every object exists, so references may point forward in the file.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) ReadFields(*p.info, p.target, p.fields, p.pointer);
}

GameObject* SceneLoader::ResolveObject(const std::string& id, const std::string& pointer) {
    if (auto it = ids_.find(id); it != ids_.end()) return it->second;
    // A template copy may also point at objects of the scene it is made in.
    if (inCopy_) {
        if (GameObject* o = scene_.FindByFileId(id)) return o;
    }
    Error(pointer, "dangling reference: no object with id \"" + id + "\"");
    return nullptr;
}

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
        ownedDocuments_.push_back(std::move(doc));
        decl = &ownedDocuments_.back();
        declFile = path;
    }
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
    return &scene_.AddTemplate(Template{name, path, "", std::move(doc)});
}

bool SceneLoader::ReadStruct(const TypeInfo& info, void* target, const nlohmann::json& value,
                             const std::string& pointer) {
    if (!value.is_object()) {
        Error(pointer, "expected an object (" + info.name + "), got " + JsonTypeName(value));
        return false;
    }
    return ReadFields(info, target, &value, pointer);
}

Behaviour* SceneLoader::FindBehaviourByTypeName(GameObject& object, const std::string& typeName) {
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

GameObject* SceneLoader::BuildCopy(const Template& t, Transform* parent) {
    size_t before = errors_.size();
    std::string savedFile = file_;
    file_ = t.file;
    inCopy_ = true;
    ids_.clear();
    GameObject* root = BuildObject(t.fragment, t.pointer, parent);
    ResolvePendingFields();
    inCopy_ = false;
    file_ = savedFile;
    if (errors_.size() != before && root) {
        scene_.DiscardUnstarted(root);
        return nullptr;
    }
    return root;
}

}  // namespace fizz
