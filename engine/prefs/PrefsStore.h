// The typed key-value store every saved value of the game lives in.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace fizz {

// One stored value: a 32-bit integer, a 32-bit float or a string.
using PrefsValue = std::variant<int32_t, float, std::string>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // Reads return the default when the key is absent or holds another type.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // The value as a number whatever type it was stored under: an int, a float, or a string that
    // holds a finite decimal number ("1500", "2.5e9"). Empty when absent or not a number. For
    // values such as money whose type changed across versions or was edited by hand: read, never
    // reset to a default. The caller checks the range.
    std::optional<double> GetNumber(const std::string& key) const;

    void SetInt(const std::string& key, int32_t value) { Set(key, PrefsValue(value)); }
    void SetFloat(const std::string& key, float value) { Set(key, PrefsValue(value)); }
    void SetString(const std::string& key, const std::string& value) { Set(key, PrefsValue(value)); }

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    // Makes every write so far durable (a no-op for stores that are not durable).
    // The runtime calls it at the end of each frame, on scene change and on exit.
    virtual void Commit() {}
    // Called by the runtime between two scenes (after the old scene's last commit, before the new
    // one loads): a moment where a durable store may do slower work or reload its file.
    virtual void OnSceneChange() {}
    // One short line for the player while saving does not work (empty while it does).
    virtual std::string SavingNotice() const { return {}; }

    // Everything currently held, for tools and tests.
    const std::map<std::string, PrefsValue>& Values() const { return values_; }

protected:
    virtual void Set(const std::string& key, PrefsValue value);
    // Called after a key changed (written or deleted), so a durable store can queue it.
    virtual void OnChanged(const std::string& /*key*/) {}

    std::map<std::string, PrefsValue> values_;
};

// Keeps values in memory only: for tests and throwaway runs.
class MemoryPrefsStore final : public PrefsStore {};

}  // namespace fizz
