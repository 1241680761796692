#include "engine/prefs/PrefsStore.h"

namespace fizz {

namespace {
template <class T>
T Read(const std::map<std::string, PrefsValue>& values, const std::string& key, const T& fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
}  // namespace

int32_t PrefsStore::GetInt(const std::string& key, int32_t defaultValue) const {
    return Read(values_, key, defaultValue);
}
float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
    return Read(values_, key, defaultValue);
}
std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Read(values_, key, defaultValue);
}
bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) OnChanged(key);
}

void PrefsStore::Set(const std::string& key, PrefsValue value) {
    values_[key] = std::move(value);
    OnChanged(key);
}

}  // namespace fizz
