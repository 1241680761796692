// Both programs' options, read strictly.
#include "apps/common/Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace fizz::app {

// Looks only in values, so a switch kept in flags is not found here. An empty optional means the
// option was not given, which the typed reads keep apart from one given with an empty text.
std::optional<std::string> Arguments::Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// An absent option returns true and leaves out as it was, so what the caller put there beforehand
// stands as the default.
bool Arguments::ReadInt(const std::string& name, long long& out, long long min, long long max) {
    auto v = Value(name);
    if (!v) return true;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would get
    // a good number refused.
    errno = 0;
    long long n = std::strtoll(v->c_str(), &end, 10);
    // Empty text needs its own test: strtoll stops at its start, where *end is already '\0'. "12x"
    // leaves end at the x and is refused too.
    if (v->empty() || *end != '\0' || errno != 0 || n < min || n > max) {
        error = name + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                ", not \"" + *v + "\"";
        return false;
    }
    out = n;
    return true;
}

bool Arguments::ReadDouble(const std::string& name, double& out, double min, double max) {
    auto v = Value(name);
    if (!v) return true;
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v->c_str(), &end);
    // strtod also reads "inf" and "nan". NaN would slip through the range test, as both
    // comparisons with it are false, so isfinite has to catch it.
    if (v->empty() || *end != '\0' || errno != 0 || !std::isfinite(d) || d < min || d > max) {
        error = name + " takes a number from " + std::to_string(static_cast<long long>(min)) + " to " +
                std::to_string(static_cast<long long>(max)) + ", not \"" + *v + "\"";
        return false;
    }
    out = d;
    return true;
}

bool Arguments::ReadPath(const std::string& name, std::string& out) {
    auto v = Value(name);
    if (!v) return true;
    if (v->empty()) {
        error = name + " needs a path";
        return false;
    }
    out = *v;
    return true;
}

// Stops at the first mistake and returns what was gathered until then, so error must be looked at
// before values or flags are used.
Arguments ParseArguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions) {
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (valueOptions.count(arg)) {
            // "--save --fresh" is a forgotten value, not a file named "--fresh".
            if (i + 1 >= args.size() || valueOptions.count(args[i + 1]) || flagOptions.count(args[i + 1])) {
                a.error = arg + " needs a value";
                return a;
            }
            if (a.values.count(arg)) {
                a.error = arg + " is given twice";
                return a;
            }
            // Stepping i over the value keeps the loop from reading it as an option: with "--save
            // a" at i = 0, args[1] is stored and the next pass starts at 2.
            a.values[arg] = args[++i];
        } else if (flagOptions.count(arg)) {
            if (!a.flags.insert(arg).second) {
                a.error = arg + " is given twice";
                return a;
            }
        } else {
            a.error = "unknown argument \"" + arg + "\"";
            return a;
        }
    }
    return a;
}

}  // namespace fizz::app
