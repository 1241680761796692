// The typed key-value store every saved value of the game lives in.
#include "engine/prefs/PrefsStore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace fizz {

namespace {
// Keeps values in one map of variants, and a read succeeds only when the stored alternative is
// exactly the type asked for; GetNumber alone converts between types. Writes and deletions change
// the map first and then call OnChanged, so an override sees the new state.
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
std::optional<double> PrefsStore::GetNumber(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const auto* i = std::get_if<int32_t>(&it->second)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(&it->second)) return static_cast<double>(*f);
    // Neither int nor float, so the variant must hold a string and std::get cannot throw.
    const std::string& text = std::get<std::string>(it->second);
    // strtod alone would also take leading blanks, hexadecimal, "inf" and "nan".
    if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would spoil a
    // good value.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text: "1.5.2" passes the character test, but strtod stops
    // after "1.5". "1e999" is refused through ERANGE.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

// Deleting an absent key reports no change, so it causes no write.
void PrefsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) OnChanged(key);
}

void PrefsStore::Set(const std::string& key, PrefsValue value) {
    values_[key] = std::move(value);
    OnChanged(key);
}

}  // namespace fizz
