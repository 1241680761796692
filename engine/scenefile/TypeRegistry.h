// Every behaviour, data asset, plain data struct and enum that scene files may name, with its
// fields (name -> member), registered once; the loader builds objects from it.
#pragma once

#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/scenefile/FieldCodec.h"
#include "engine/scenefile/Operations.h"

namespace fizz {

enum class FieldRule { Optional, Required };

struct FieldInfo {
    using ReadFn = std::function<bool(void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& pointer)>;
    std::string name;
    FieldRule rule = FieldRule::Optional;
    ReadFn read;
    // Only for a value that names nothing in a scene and replaces the whole field when read (numbers,
    // text, vectors, colours, enums, lists of them): reads it once into a value of the field's type,
    // and sets a field to a copy of such a value, which is what reading it again would give. A
    // template's copies take such values from what the first copy read.
    std::function<std::shared_ptr<const void>(const nlohmann::json& value, LoadContext& ctx, const std::string& pointer)> readValue;
    std::function<void(void* target, const void* value)> assign;
    // Only for references to objects, transforms and behaviours, and lists of them: what a
    // template's value names among its own objects, found once (null when planning cannot settle
    // it), and a field set from that for one copy, given the objects the copy made by plan index
    // (false when it does not fit, and the field is to be read instead).
    std::function<std::shared_ptr<const void>(const nlohmann::json& value, const ReferencePlanner& planner)> planReferences;
    std::function<bool(void* target, const void* planned, const std::vector<GameObject*>& built)> bindReferences;
};

// Whether a field of type M is such a value.
template <class M>
struct IsSceneFreeValue
    : std::bool_constant<std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string>> {};
template <glm::length_t N>
struct IsSceneFreeValue<glm::vec<N, float, glm::defaultp>> : std::true_type {};
template <class M>
struct IsSceneFreeValue<std::vector<M>> : IsSceneFreeValue<M> {};

struct TypeInfo {
    enum class Kind { Behaviour, Asset, Struct };
    std::string name;
    Kind kind = Kind::Behaviour;
    std::type_index type = std::type_index(typeid(void));
    size_t size = 0;  // sizeof the type, for storage reserved ahead of its objects
    std::function<std::unique_ptr<Behaviour>()> makeBehaviour;
    std::function<std::unique_ptr<Asset>()> makeAsset;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;  // what a button binding may call on it
    const FieldInfo* FindField(const std::string& fieldName) const;
    const OperationInfo* FindOwnOperation(const std::string& operationName) const;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    template <class Owner, class M>
    TypeBuilder& Field(const std::string& name, M Owner::*member, FieldRule rule = FieldRule::Optional) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        FieldInfo field{name, rule,
                        [member](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
                            return FieldCodec<M>::Read(value, static_cast<T*>(target)->*member, ctx, ptr);
                        },
                        nullptr, nullptr, nullptr, nullptr};
        if constexpr (IsSceneFreeValue<M>::value) {
            field.readValue = [](const nlohmann::json& value, LoadContext& ctx,
                                 const std::string& ptr) -> std::shared_ptr<const void> {
                auto out = std::make_shared<M>();
                if (!FieldCodec<M>::Read(value, *out, ctx, ptr)) return nullptr;
                return out;
            };
            field.assign = [member](void* target, const void* value) {
                static_cast<T*>(target)->*member = *static_cast<const M*>(value);
            };
        }
        if constexpr (PlannedReferences<M>::kPlanned) {
            field.planReferences = [](const nlohmann::json& value,
                                      const ReferencePlanner& planner) -> std::shared_ptr<const void> {
                auto targets = std::make_shared<std::vector<PlannedTarget>>();
                if (!PlannedReferences<M>::Plan(value, planner, *targets)) return nullptr;
                return targets;
            };
            field.bindReferences = [member](void* target, const void* planned, const std::vector<GameObject*>& built) {
                return PlannedReferences<M>::Bind(*static_cast<const std::vector<PlannedTarget>*>(planned), built,
                                                  static_cast<T*>(target)->*member);
            };
        }
        info_.fields.push_back(std::move(field));
        return *this;
    }
    // Limits the field registered last: a number outside [min, max] in a file is a load error.
    TypeBuilder& Range(double min, double max) {
        auto& f = info_.fields.back();
        auto inRange = [min, max](const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
            if (value.is_number() && !(value.get<double>() >= min && value.get<double>() <= max)) {
                ctx.Error(ptr, fmt::format("{} is outside {} to {}", value.dump(), min, max));
                return false;
            }
            return true;
        };
        auto read = f.read;
        f.read = [read, inRange](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
            return inRange(value, ctx, ptr) && read(target, value, ctx, ptr);
        };
        if (auto readValue = f.readValue) {
            f.readValue = [readValue, inRange](const nlohmann::json& value, LoadContext& ctx,
                                               const std::string& ptr) -> std::shared_ptr<const void> {
                return inRange(value, ctx, ptr) ? readValue(value, ctx, ptr) : nullptr;
            };
        }
        return *this;
    }
    // An operation a button in a scene file may be bound to: a member function taking nothing or
    // one bool, int, float or std::string (its result, if any, is dropped).
    template <class Owner, class R>
    TypeBuilder& Operation(const std::string& name, R (Owner::*method)()) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        return Operation(name, OperationArgType::None,
                         [method](T& target, const OperationArg&) { (target.*method)(); });
    }
    template <class Owner, class R, class A>
    TypeBuilder& Operation(const std::string& name, R (Owner::*method)(A)) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        using D = std::decay_t<A>;
        return Operation(name, OperationArgTypeOf<A>(),
                         [method](T& target, const OperationArg& arg) { (target.*method)(std::get<D>(arg)); });
    }
    // The same for what is not one member function (a property, a call with fixed extras).
    TypeBuilder& Operation(const std::string& name, OperationArgType argType,
                           std::function<void(T& target, const OperationArg& arg)> run) {
        static_assert(std::is_base_of_v<fizz::Object, T>, "only objects and behaviours take operations");
        info_.operations.push_back(OperationInfo{
            name, argType, [run = std::move(run)](fizz::Object& target, const OperationArg& arg) {
                run(static_cast<T&>(target), arg);
            }});
        return *this;
    }
    // Takes over every field and operation registered for a base type (register the base first).
    template <class Base>
    TypeBuilder& Inherits();

private:
    TypeRegistry& registry_;
    TypeInfo& info_;
};

class TypeRegistry {
public:
    TypeRegistry();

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

    // Operations every scene object has ("@id" targets) and every behaviour has ("@id/TypeName"
    // targets, beside its type's own); the engine registers SetActive and enabled.
    TypeBuilder<GameObject> ObjectOperations() { return TypeBuilder<GameObject>(*this, objectOperations_); }
    TypeBuilder<fizz::Behaviour> BehaviourOperations() {
        return TypeBuilder<fizz::Behaviour>(*this, behaviourOperations_);
    }
    const OperationInfo* FindObjectOperation(const std::string& name) const;
    // A behaviour type's operation: its own (and its bases'), then those every behaviour has.
    const OperationInfo* FindOperation(const TypeInfo& behaviourType, const std::string& name) const;
    // The names FindObjectOperation or FindOperation would find, for messages.
    std::vector<std::string> OperationNames(const TypeInfo* behaviourType) const;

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
        info->size = sizeof(T);
        TypeInfo& ref = *info;
        byType_[info->type] = info.get();
        byName_[name] = std::move(info);
        return ref;
    }
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::map<std::type_index, std::vector<std::pair<std::string, long long>>> enums_;
    TypeInfo objectOperations_;
    TypeInfo behaviourOperations_;
};

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::Inherits() {
    const TypeInfo* base = registry_.Find(std::type_index(typeid(Base)));
    if (!base) return *this;
    for (const FieldInfo& f : base->fields) {
        // The base reads through a Base*; adjust the pointer for T.
        auto read = f.read;
        FieldInfo field{f.name, f.rule,
                        [read](void* target, const nlohmann::json& value, LoadContext& ctx, const std::string& ptr) {
                            Base* asBase = static_cast<T*>(target);
                            return read(asBase, value, ctx, ptr);
                        },
                        f.readValue, nullptr, f.planReferences, nullptr};
        if (auto assign = f.assign) {
            field.assign = [assign](void* target, const void* value) {
                Base* asBase = static_cast<T*>(target);
                assign(asBase, value);
            };
        }
        if (auto bind = f.bindReferences) {
            field.bindReferences = [bind](void* target, const void* planned, const std::vector<GameObject*>& built) {
                Base* asBase = static_cast<T*>(target);
                return bind(asBase, planned, built);
            };
        }
        info_.fields.push_back(std::move(field));
    }
    // Operations run on an Object& and cast to their own type, so a base's work unchanged.
    info_.operations.insert(info_.operations.end(), base->operations.begin(), base->operations.end());
    return *this;
}

}  // namespace fizz
