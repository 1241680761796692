// Both programs' options: "--name value" pairs and "--flag" switches, read strictly.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fizz::app {

struct Arguments {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string error;  // empty when parsing succeeded

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
    // Typed reads: false with `error` set when present but malformed.
    bool ReadInt(const std::string& name, long long& out, long long min, long long max);
    bool ReadDouble(const std::string& name, double& out, double min, double max);
    // A path: an empty one is a forgotten value (it would quietly mean "the default").
    bool ReadPath(const std::string& name, std::string& out);
};

// valueOptions take a value (never another option's name); flagOptions do not. Anything else,
// and any option given twice, is an error.
Arguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions);

}  // namespace fizz::app
