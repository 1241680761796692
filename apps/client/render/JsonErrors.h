// Reading a content or script file of the client: every problem becomes one line
// "FILE: /json/pointer: reason", and the document must hold an array under a known name.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scenefile/JsonFile.h"

namespace fizz::client {

// A JSON number a 32-bit float holds (converting a larger one is undefined).
inline bool IsFloatNumber(const nlohmann::json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

class JsonErrors {
public:
    JsonErrors(const std::string& file, std::vector<std::string>& out)
        : file_(file), out_(out), before_(out.size()) {}

    void Fail(const std::string& pointer, const std::string& reason) {
        out_.push_back(fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, reason));
    }
    bool Any() const { return out_.size() != before_; }

    // Parses `text` into `doc`; false with one line when it is not JSON or not an object holding
    // an array named `list`.
    bool ParseWithList(const std::string& text, const char* list, nlohmann::json& doc) {
        JsonProblem problem;
        if (!ParseJsonText(text, doc, problem)) {
            // A syntax error keeps its short form; a number out of range or too deep a nesting
            // names its place.
            Fail(problem.pointer, problem.pointer.empty() ? "not valid JSON" : problem.reason);
            return false;
        }
        if (!doc.is_object() || !doc.contains(list) || !doc[list].is_array()) {
            Fail(std::string("/") + list, std::string("expected an array of ") + list);
            return false;
        }
        return true;
    }

private:
    const std::string& file_;
    std::vector<std::string>& out_;
    size_t before_;
};

}  // namespace fizz::client
