// Every behaviour, data asset, plain data struct and enum that scene files may name, with its
// fields (name -> member), registered once; the loader builds objects from it.
#include "engine/scenefile/TypeRegistry.h"

#include <set>
#include <typeinfo>

namespace fizz {

// Answers lookups over the tables that the header's registration templates fill: types by name or
// type index, enum names by type, and operations by name. byName_ owns each TypeInfo while byType_
// only points at it. The finders hand out pointers into these tables, or null when nothing
// matches, so registration should be finished before anyone keeps one: a further field or
// operation can reallocate the vector it points into.
const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    // The last registration of a name wins, so a derived type can re-register a base field.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name == fieldName) return &*it;
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOwnOperation(const std::string& operationName) const {
    // Backwards, because Inherits appends the base's operations where it is called: a type's own
    // operation replaces an inherited namesake only if registered after Inherits.
    for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
        if (it->name == operationName) return &*it;
    }
    return nullptr;
}

const char* OperationArgTypeName(OperationArgType type) {
    switch (type) {
        case OperationArgType::None: return "no argument";
        case OperationArgType::Bool: return "true or false";
        case OperationArgType::Int: return "an integer";
        case OperationArgType::Float: return "a number";
        case OperationArgType::String: return "a string";
    }
    return "?";
}

TypeRegistry::TypeRegistry() {
    // These two tables are members outside byName_ and byType_, so setting their names here does
    // not make Find or Names report them.
    objectOperations_.name = "GameObject";
    behaviourOperations_.name = "Behaviour";
}

const OperationInfo* TypeRegistry::FindObjectOperation(const std::string& name) const {
    return objectOperations_.FindOwnOperation(name);
}

const OperationInfo* TypeRegistry::FindOperation(const TypeInfo& behaviourType, const std::string& name) const {
    // The type's own table comes first, so it can hide an operation shared by every behaviour.
    // Assets and structs get no shared fallback.
    if (const OperationInfo* own = behaviourType.FindOwnOperation(name)) return own;
    return behaviourType.kind == TypeInfo::Kind::Behaviour ? behaviourOperations_.FindOwnOperation(name) : nullptr;
}

std::vector<std::string> TypeRegistry::OperationNames(const TypeInfo* behaviourType) const {
    // The set drops a name registered twice, such as an overridden base operation, and sorts the
    // result.
    std::set<std::string> names;
    // A null type selects the object operations alone; the second entry is then null and skipped.
    for (const TypeInfo* info : {behaviourType ? behaviourType : &objectOperations_,
                                 behaviourType ? &behaviourOperations_ : nullptr}) {
        if (info)
            for (const OperationInfo& op : info->operations) names.insert(op.name);
    }
    return {names.begin(), names.end()};
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    // Matches the exact type only; base classes are not tried.
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const std::vector<std::pair<std::string, long long>>* TypeRegistry::EnumNames(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

const std::string& TypeRegistry::NameOf(const fizz::Behaviour& behaviour) const {
    static const std::string none;
    // typeid on the reference gives the dynamic type, so an unregistered subclass yields the empty
    // name even when its base is registered.
    const TypeInfo* info = Find(std::type_index(typeid(behaviour)));
    return info ? info->name : none;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, info] : byName_) out.push_back(name);
    return out;
}

}  // namespace fizz
