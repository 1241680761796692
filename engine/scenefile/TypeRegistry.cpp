#include "engine/scenefile/TypeRegistry.h"

#include <typeinfo>

namespace fizz {

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    // The last registration of a name wins, so a derived type can re-register a base field.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name == fieldName) return &*it;
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const std::vector<std::pair<std::string, long long>>* TypeRegistry::EnumNames(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

const std::string& TypeRegistry::NameOf(const fizz::Behaviour& behaviour) const {
    static const std::string none;
    const TypeInfo* info = Find(std::type_index(typeid(behaviour)));
    return info ? info->name : none;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, info] : byName_) out.push_back(name);
    return out;
}

}  // namespace fizz
