// Every behaviour, data asset, plain data struct and enum that scene files may name, with its
// fields (name -> member), registered once; the loader builds objects from it.
#pragma once

#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/scenefile/FieldCodec.h"

namespace fizz {

enum class FieldRule { Optional, Required };

struct FieldInfo {
    std::string name;
    FieldRule rule = FieldRule::Optional;
    std::function<bool(void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& pointer)> read;
};

struct TypeInfo {
    enum class Kind { Behaviour, Asset, Struct };
    std::string name;
    Kind kind = Kind::Behaviour;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Behaviour>()> makeBehaviour;
    std::function<std::unique_ptr<Asset>()> makeAsset;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(const std::string& fieldName) const;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    template <class Owner, class M>
    TypeBuilder& Field(const std::string& name, M Owner::*member, FieldRule rule = FieldRule::Optional) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        info_.fields.push_back(FieldInfo{
            name, rule, [member](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
                return FieldCodec<M>::Read(value, static_cast<T*>(target)->*member, ctx, ptr);
            }});
        return *this;
    }
    // Limits the field registered last: a number outside [min, max] in a file is a load error.
    TypeBuilder& Range(double min, double max) {
        auto& f = info_.fields.back();
        auto read = f.read;
        f.read = [read, min, max](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
            if (value.is_number() && !(value.get<double>() >= min && value.get<double>() <= max)) {
                ctx.Error(ptr, fmt::format("{} is outside {} to {}", value.dump(), min, max));
                return false;
            }
            return read(target, value, ctx, ptr);
        };
        return *this;
    }
    // Takes over every field registered for a base type (register the base first).
    template <class Base>
    TypeBuilder& Inherits();

private:
    TypeRegistry& registry_;
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> Behaviour(const std::string& name) {
        static_assert(std::is_base_of_v<fizz::Behaviour, T>);
        TypeInfo& info = Add<T>(name, TypeInfo::Kind::Behaviour);
        if constexpr (!std::is_abstract_v<T>) info.makeBehaviour = [] { return std::make_unique<T>(); };
        return TypeBuilder<T>(*this, info);
    }
    template <class T>
    TypeBuilder<T> Asset(const std::string& name) {
        static_assert(std::is_base_of_v<fizz::Asset, T>);
        TypeInfo& info = Add<T>(name, TypeInfo::Kind::Asset);
        if constexpr (!std::is_abstract_v<T>) info.makeAsset = [] { return std::make_unique<T>(); };
        return TypeBuilder<T>(*this, info);
    }
    // Plain data read in place (rows of a table, settings records).
    template <class T>
    TypeBuilder<T> Struct(const std::string& name) {
        return TypeBuilder<T>(*this, Add<T>(name, TypeInfo::Kind::Struct));
    }
    template <class E>
    void Enum(std::vector<std::pair<std::string, E>> names) {
        auto& table = enums_[std::type_index(typeid(E))];
        for (auto& [n, v] : names) table.emplace_back(n, static_cast<long long>(v));
    }

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::vector<std::pair<std::string, long long>>* EnumNames(std::type_index type) const;
    // The name a behaviour's dynamic type was registered under.
    const std::string& NameOf(const fizz::Behaviour& behaviour) const;
    std::vector<std::string> Names() const;

private:
    template <class T>
    TypeInfo& Add(const std::string& name, TypeInfo::Kind kind) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->kind = kind;
        info->type = std::type_index(typeid(T));
        TypeInfo& ref = *info;
        byType_[info->type] = info.get();
        byName_[name] = std::move(info);
        return ref;
    }
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, std::vector<std::pair<std::string, long long>>> enums_;
};

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::Inherits() {
    const TypeInfo* base = registry_.Find(std::type_index(typeid(Base)));
    if (!base) return *this;
    for (const FieldInfo& f : base->fields) {
        // The base reads through a Base*; adjust the pointer for T.
        auto read = f.read;
        info_.fields.push_back(FieldInfo{
            f.name, f.rule,
            [read](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
                Base* asBase = static_cast<T*>(target);
                return read(asBase, value, ctx, ptr);
            }});
    }
    return *this;
}

}  // namespace fizz
