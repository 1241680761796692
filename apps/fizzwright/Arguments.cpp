// Parsing of the command line's options and the choice of the content folder.
#include "Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fizz::cli {

std::optional<std::string> Arguments::Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// An absent option returns true and leaves out as it was, so the caller's default stands. out is
// written only once every check has passed, so a failed read never leaves half a result.
bool Arguments::ReadInt(const std::string& name, long long& out, long long min, long long max) {
    auto v = Value(name);
    if (!v) return true;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v->c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "12x" is caught by *end. An empty
    // value would parse as 0 without its own test, and a number too large for long long is clamped
    // and shows only in errno, which is why errno is cleared first.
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
    // strtod also reads "inf" and "nan". A NaN compares false with both bounds and would slip
    // through the range test, so isfinite has to refuse it.
    if (v->empty() || *end != '\0' || errno != 0 || !std::isfinite(d) || d < min || d > max) {
        error = name + " takes a number from " + std::to_string(static_cast<long long>(min)) + " to " +
                std::to_string(static_cast<long long>(max)) + ", not \"" + *v + "\"";
        return false;
    }
    out = d;
    return true;
}

// Stops at the first problem and returns what was read up to there, so a caller has to look at
// error before using the values.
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
            // Steps over the value as it takes it: for "--game x", i moves from 0 to 1 here and
            // the loop goes on at 2. Only known option names are refused as values, so "-5" is
            // taken as one.
            a.values[arg] = args[++i];
        } else if (flagOptions.count(arg)) {
            a.flags.insert(arg);
        } else {
            a.error = "unknown argument \"" + arg + "\"";
            return a;
        }
    }
    return a;
}

std::string ContentRootFor(const Arguments& args, std::string& gameFile) {
    namespace fs = std::filesystem;
    if (auto game = args.Value("--game")) {
        fs::path p(*game);
        std::error_code ec;
        // With the error_code overload a path that does not exist gives false instead of throwing,
        // and is then treated as a file's path.
        if (fs::is_directory(p, ec)) {
            gameFile = "game.json";
            return p.string();
        }
        gameFile = p.filename().string();
        // "maps/a.json" gives the folder "maps" and the file "a.json"; a bare "a.json" has no
        // parent, so the folder becomes ".".
        return p.has_parent_path() ? p.parent_path().string() : ".";
    }
    gameFile = "game.json";
    if (fs::exists("content/game.json")) return "content";
    return FIZZ_DEFAULT_CONTENT;
}

}  // namespace fizz::cli
