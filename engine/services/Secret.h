// A configuration value that must never reach a log, the console or a file in the clear (the ad
// SDK key), and the masked form in which ad unit ids may appear in console lines. Secret has no
// stream or fmt formatting on purpose: printing one does not compile.
#pragma once

#include <string>
#include <utility>

namespace fizz {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}

    // Only for handing the value to the service that needs it.
    const std::string& Reveal() const { return value_; }
    bool Empty() const { return value_.empty(); }
    // Safe to print: says whether a value is set and how long it is, never what it is.
    std::string Redacted() const {
        return value_.empty() ? "<not set>" : "<set, " + std::to_string(value_.size()) + " characters>";
    }

    bool operator==(const Secret& other) const { return value_ == other.value_; }

private:
    std::string value_;
};

// An identifier as console lines may show it: its last four characters when it is long enough
// that they don't give it away ("************cdef"), otherwise only stars.
inline std::string MaskedId(const std::string& id) {
    if (id.empty()) return "<empty>";
    const size_t shown = id.size() >= 12 ? 4 : 0;
    return std::string(id.size() - shown, '*') + id.substr(id.size() - shown);
}

}  // namespace fizz
