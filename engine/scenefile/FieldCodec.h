// How a scene file's JSON value becomes a field of a behaviour, asset or struct: numbers, strings,
// vectors, colours, enums, lists, and references to objects ("@id"), behaviours ("@id/TypeName"),
// data assets ("asset:name") and templates ("template:name").
#pragma once

#include <climits>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace fizz {

class TypeRegistry;
struct TypeInfo;

// What a field reader may ask of the load in progress.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void Error(const std::string& pointer, const std::string& reason) = 0;
    virtual const TypeRegistry& registry() const = 0;
    virtual GameObject* ResolveObject(std::string_view id, const std::string& pointer) = 0;
    virtual Asset* ResolveAsset(const std::string& name, const std::string& pointer) = 0;
    virtual const Template* ResolveTemplate(const std::string& name, const std::string& pointer) = 0;
    virtual bool ReadStruct(const TypeInfo& info, void* target, const nlohmann::json& value,
                            const std::string& pointer) = 0;
    // The registered name of a behaviour on an object, for "@id/TypeName".
    virtual Behaviour* FindBehaviourByTypeName(GameObject& object, std::string_view typeName) = 0;
    // Looks up struct and enum tables (implemented in the loader to keep this header light).
    virtual const TypeInfo* FindStruct(std::type_index type) const = 0;
    virtual const std::vector<std::pair<std::string, long long>>* FindEnum(std::type_index type) const = 0;
};

std::string JsonTypeName(const nlohmann::json& value);

template <class T, class Enable = void>
struct FieldCodec {
    // Registered plain data structs and enums; anything else does not compile.
    static bool Read(const nlohmann::json& value, T& out, LoadContext& ctx, const std::string& ptr) {
        if constexpr (std::is_enum_v<T>) {
            const auto* names = ctx.FindEnum(std::type_index(typeid(T)));
            if (value.is_number_integer()) {
                // A number must be one of the named values (when the enum has names).
                bool fits = !value.is_number_unsigned() ||
                            value.get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX);
                long long n = fits ? value.get<long long>() : 0;
                bool known = fits && !names;
                if (fits && names)
                    for (auto& [name, v] : *names) known = known || v == n;
                if (!known) {
                    ctx.Error(ptr, "no value " + value.dump() + " in this enum");
                    return false;
                }
                out = static_cast<T>(n);
                return true;
            }
            if (value.is_string() && names) {
                for (auto& [n, v] : *names) {
                    if (n == value.get<std::string>()) {
                        out = static_cast<T>(v);
                        return true;
                    }
                }
                std::string known;
                for (auto& [n, v] : *names) known += (known.empty() ? "" : ", ") + n;
                ctx.Error(ptr, "unknown value \"" + value.get<std::string>() + "\" (expected one of " + known + ")");
                return false;
            }
            ctx.Error(ptr, "expected an enum name or integer, got " + JsonTypeName(value));
            return false;
        } else {
            const TypeInfo* info = ctx.FindStruct(std::type_index(typeid(T)));
            if (!info) {
                ctx.Error(ptr, "this field's type is not registered with the loader");
                return false;
            }
            return ctx.ReadStruct(*info, &out, value, ptr);
        }
    }
};

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& v, bool& out, LoadContext& ctx, const std::string& ptr) {
        if (!v.is_boolean()) {
            ctx.Error(ptr, "expected true or false, got " + JsonTypeName(v));
            return false;
        }
        out = v.get<bool>();
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const nlohmann::json& v, T& out, LoadContext& ctx, const std::string& ptr) {
        if (!v.is_number_integer()) {
            ctx.Error(ptr, "expected an integer, got " + JsonTypeName(v));
            return false;
        }
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) {
                ctx.Error(ptr, "integer out of range");
                return false;
            }
            out = static_cast<T>(u);
            return true;
        }
        auto n = v.get<long long>();
        if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (n > 0 && static_cast<unsigned long long>(n) > static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
            ctx.Error(ptr, "integer out of range");
            return false;
        }
        out = static_cast<T>(n);
        return true;
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const nlohmann::json& v, T& out, LoadContext& ctx, const std::string& ptr) {
        if (!v.is_number()) {
            ctx.Error(ptr, "expected a number, got " + JsonTypeName(v));
            return false;
        }
        // Parsed as double then rounded once to the field's type, as a designer's literal reads.
        double d = v.get<double>();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            ctx.Error(ptr, "number out of range");
            return false;
        }
        out = static_cast<T>(d);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& v, std::string& out, LoadContext& ctx, const std::string& ptr) {
        if (!v.is_string()) {
            ctx.Error(ptr, "expected a string, got " + JsonTypeName(v));
            return false;
        }
        out = v.get_ref<const std::string&>();
        return true;
    }
};

// Vectors: [x, y(, z(, w))]. Four-component values (colours) also take "#RRGGBB" or "#RRGGBBAA".
template <int N>
bool ReadVec(const nlohmann::json& v, float* out, LoadContext& ctx, const std::string& ptr);

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static bool Read(const nlohmann::json& v, glm::vec<N, float, glm::defaultp>& out, LoadContext& ctx,
                     const std::string& ptr) {
        float tmp[4] = {0, 0, 0, 0};
        if (!ReadVec<N>(v, tmp, ctx, ptr)) return false;
        for (int i = 0; i < N; ++i) out[i] = tmp[i];
        return true;
    }
};

bool ParseReference(const nlohmann::json& v, const char* prefix, std::string& name, LoadContext& ctx,
                    const std::string& ptr);
// The same without a copy: `name` views the JSON's own string.
bool ParseReference(const nlohmann::json& v, const char* prefix, std::string_view& name, LoadContext& ctx,
                    const std::string& ptr);

template <>
struct FieldCodec<Ref<GameObject>> {
    static bool Read(const nlohmann::json& v, Ref<GameObject>& out, LoadContext& ctx, const std::string& ptr) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        std::string_view id;
        if (!ParseReference(v, "@", id, ctx, ptr)) return false;
        GameObject* o = ctx.ResolveObject(id, ptr);
        out = o;
        return o != nullptr;
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    static bool Read(const nlohmann::json& v, Ref<Transform>& out, LoadContext& ctx, const std::string& ptr) {
        Ref<GameObject> o;
        if (!FieldCodec<Ref<GameObject>>::Read(v, o, ctx, ptr)) return false;
        out = o ? &o->transform() : nullptr;
        return true;
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Behaviour, T>>> {
    static bool Read(const nlohmann::json& v, Ref<T>& out, LoadContext& ctx, const std::string& ptr) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        std::string_view ref;
        if (!ParseReference(v, "@", ref, ctx, ptr)) return false;
        std::string_view id = ref, typeName;
        if (auto slash = ref.find('/'); slash != std::string_view::npos) {
            id = ref.substr(0, slash);
            typeName = ref.substr(slash + 1);
        }
        GameObject* o = ctx.ResolveObject(id, ptr);
        if (!o) return false;
        Behaviour* b = typeName.empty() ? o->GetComponent<T>() : ctx.FindBehaviourByTypeName(*o, typeName);
        T* t = dynamic_cast<T*>(b);
        if (!t) {
            ctx.Error(ptr, "object \"" + std::string(id) + "\" has no behaviour " +
                               (typeName.empty() ? "of the field's type" : "\"" + std::string(typeName) + "\" of the field's type"));
            return false;
        }
        out = t;
        return true;
    }
};

template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(const nlohmann::json& v, T*& out, LoadContext& ctx, const std::string& ptr) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        std::string name;
        if (!ParseReference(v, "asset:", name, ctx, ptr)) return false;
        Asset* a = ctx.ResolveAsset(name, ptr);
        if (!a) return false;
        out = dynamic_cast<T*>(a);
        if (!out) {
            ctx.Error(ptr, "asset \"" + name + "\" is not of the field's type");
            return false;
        }
        return true;
    }
};

template <>
struct FieldCodec<const Template*> {
    static bool Read(const nlohmann::json& v, const Template*& out, LoadContext& ctx, const std::string& ptr) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        std::string name;
        if (!ParseReference(v, "template:", name, ctx, ptr)) return false;
        out = ctx.ResolveTemplate(name, ptr);
        return out != nullptr;
    }
};

// A template's reference to one of its own objects is found once, when the template is planned:
// "@id" always names the same object of each copy and "@id/TypeName" the same behaviour on it, so
// a copy only looks its own one up by index. A reference planning cannot settle (an id the
// template lacks, a type name its object lacks, a value that is no reference) is read as any
// other field, by every copy, with its own message.
struct PlannedTarget {
    int object = -1;     // the object's index in the plan; -1: the reference is null
    int behaviour = -1;  // the behaviour's index on it; -1: the object itself, or its first of the field's type
};

// What planning a reference may ask of the template's plan.
class ReferencePlanner {
public:
    virtual ~ReferencePlanner() = default;
    // The plan's object with this id, or -1.
    virtual int FindObject(std::string_view id) const = 0;
    // The index of the behaviour "@id/TypeName" names on the plan's object, or -1.
    virtual int FindBehaviour(int object, std::string_view typeName) const = 0;
};

// The text after "@" of a reference, without a message: false for anything that is not one.
inline bool PlannedReferenceText(const nlohmann::json& v, std::string_view& ref) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() < 2 || s[0] != '@') return false;
    ref = std::string_view(s).substr(1);
    return true;
}

// PlanOne/BindOne for each reference type; Plan/Bind for a field of it or a list of it.
template <class M, class Enable = void>
struct PlannedReferences {
    static constexpr bool kPlanned = false;
};

template <class M>
struct SinglePlannedReference {
    static constexpr bool kPlanned = true;
    static constexpr bool kSingle = true;
    static bool Plan(const nlohmann::json& v, const ReferencePlanner& planner, std::vector<PlannedTarget>& out) {
        PlannedTarget t;
        if (!PlannedReferences<M>::PlanOne(v, planner, t)) return false;
        out.push_back(t);
        return true;
    }
    static bool Bind(const std::vector<PlannedTarget>& planned, const std::vector<GameObject*>& built, M& out) {
        return planned.size() == 1 && PlannedReferences<M>::BindOne(planned[0], built, out);
    }
};

inline GameObject* PlannedObject(const PlannedTarget& t, const std::vector<GameObject*>& built) {
    return t.object >= 0 && static_cast<size_t>(t.object) < built.size() ? built[static_cast<size_t>(t.object)] : nullptr;
}

template <>
struct PlannedReferences<Ref<GameObject>> : SinglePlannedReference<Ref<GameObject>> {
    static bool PlanOne(const nlohmann::json& v, const ReferencePlanner& planner, PlannedTarget& out) {
        if (v.is_null()) return true;
        std::string_view id;
        if (!PlannedReferenceText(v, id)) return false;
        out.object = planner.FindObject(id);
        return out.object >= 0;
    }
    static bool BindOne(const PlannedTarget& t, const std::vector<GameObject*>& built, Ref<GameObject>& out) {
        GameObject* o = PlannedObject(t, built);
        if (!o && t.object >= 0) return false;
        out = o;
        return true;
    }
};

template <>
struct PlannedReferences<Ref<Transform>> : SinglePlannedReference<Ref<Transform>> {
    static bool PlanOne(const nlohmann::json& v, const ReferencePlanner& planner, PlannedTarget& out) {
        return PlannedReferences<Ref<GameObject>>::PlanOne(v, planner, out);
    }
    static bool BindOne(const PlannedTarget& t, const std::vector<GameObject*>& built, Ref<Transform>& out) {
        GameObject* o = PlannedObject(t, built);
        if (!o && t.object >= 0) return false;
        out = o ? &o->transform() : nullptr;
        return true;
    }
};

template <class T>
struct PlannedReferences<Ref<T>, std::enable_if_t<std::is_base_of_v<Behaviour, T>>> : SinglePlannedReference<Ref<T>> {
    static bool PlanOne(const nlohmann::json& v, const ReferencePlanner& planner, PlannedTarget& out) {
        if (v.is_null()) return true;
        std::string_view ref;
        if (!PlannedReferenceText(v, ref)) return false;
        std::string_view id = ref, typeName;
        if (auto slash = ref.find('/'); slash != std::string_view::npos) {
            id = ref.substr(0, slash);
            typeName = ref.substr(slash + 1);
        }
        out.object = planner.FindObject(id);
        if (out.object < 0) return false;
        if (typeName.empty()) return true;
        out.behaviour = planner.FindBehaviour(out.object, typeName);
        return out.behaviour >= 0;
    }
    // False when the behaviour found is not of the field's type: reading the field then says so.
    static bool BindOne(const PlannedTarget& t, const std::vector<GameObject*>& built, Ref<T>& out) {
        if (t.object < 0) {
            out = nullptr;
            return true;
        }
        GameObject* o = PlannedObject(t, built);
        if (!o) return false;
        Behaviour* b = nullptr;
        if (t.behaviour < 0) b = o->GetComponent<T>();
        else if (static_cast<size_t>(t.behaviour) < o->behaviours().size()) b = o->behaviours()[static_cast<size_t>(t.behaviour)].get();
        T* typed = dynamic_cast<T*>(b);
        if (!typed) return false;
        out = typed;
        return true;
    }
};

template <class T>
struct PlannedReferences<std::vector<T>, std::enable_if_t<PlannedReferences<T>::kSingle>> {
    static constexpr bool kPlanned = true;
    static bool Plan(const nlohmann::json& v, const ReferencePlanner& planner, std::vector<PlannedTarget>& out) {
        if (!v.is_array()) return false;
        out.reserve(v.size());
        for (const nlohmann::json& item : v) {
            PlannedTarget t;
            if (!PlannedReferences<T>::PlanOne(item, planner, t)) return false;
            out.push_back(t);
        }
        return true;
    }
    static bool Bind(const std::vector<PlannedTarget>& planned, const std::vector<GameObject*>& built,
                     std::vector<T>& out) {
        out.clear();
        out.reserve(planned.size());
        for (const PlannedTarget& t : planned) {
            T item{};
            if (!PlannedReferences<T>::BindOne(t, built, item)) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& v, std::vector<T>& out, LoadContext& ctx, const std::string& ptr) {
        if (!v.is_array()) {
            ctx.Error(ptr, "expected an array, got " + JsonTypeName(v));
            return false;
        }
        out.clear();
        out.reserve(v.size());
        bool ok = true;
        // One pointer string for every item: a template's lists are read again for each copy.
        std::string itemPtr = ptr + "/";
        const size_t base = itemPtr.size();
        for (size_t i = 0; i < v.size(); ++i) {
            T item{};
            itemPtr.resize(base);
            itemPtr += std::to_string(i);
            if (FieldCodec<T>::Read(v[i], item, ctx, itemPtr))
                out.push_back(std::move(item));
            else
                ok = false;
        }
        return ok;
    }
};

}  // namespace fizz
