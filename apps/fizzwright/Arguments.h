// Parsing of the command line's options: "--name value" pairs and "--flag" switches, strictly.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fizz::cli {

struct Arguments {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string error;  // empty when parsing succeeded

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
    // Typed reads: false with `error` set when present but malformed.
    bool ReadInt(const std::string& name, long long& out, long long min, long long max);
    bool ReadDouble(const std::string& name, double& out, double min, double max);
};

// valueOptions take a value (never another option's name); flagOptions do not. Anything else,
// and a value option given twice, is an error.
Arguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions);

// The content folder: that of --game PATH (a game.json, or a folder holding one) when given,
// else ./content, else this checkout's.
std::string ContentRootFor(const Arguments& args, std::string& gameFile);

}  // namespace fizz::cli
