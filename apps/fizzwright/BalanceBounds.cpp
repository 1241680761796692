// Pacing bounds: read strictly (every problem of the file at its JSON pointer), checked per seed,
// since a bound that holds on the median but not for an unlucky seed still fails a player.
#include "BalanceBounds.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scenefile/SceneLoader.h"

namespace fizz::balance {

namespace {

// Turns JSON values into bounds and adds a line for each problem instead of stopping, so one load
// can name several. It keeps a reference to the caller's error list and must not outlive it.
class Reader {
public:
    Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

    // The empty pointer stands for the whole document and is written as "/".
    void Error(const std::string& pointer, const std::string& reason) {
        errors_.push_back(fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, reason));
    }

    // A bad value comes back as nullopt, just like a bound that was not given. Only the added
    // error tells them apart, so the result counts only if the whole load succeeds. ReadRange uses
    // it for minutes too, as the check is the same.
    std::optional<double> Seconds(const nlohmann::json& v, const std::string& pointer) {
        // is_number has to be tested first, because get<double> throws on a string or an object.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0) {
            Error(pointer, "must be a number of 0 or more");
            return std::nullopt;
        }
        return v.get<double>();
    }

    Range ReadRange(const nlohmann::json& v, const std::string& pointer) {
        Range r;
        if (!v.is_object()) {
            Error(pointer, "must be an object with \"min\" and/or \"max\"");
            return r;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string at = pointer + "/" + it.key();
            if (it.key() == "min") r.min = Seconds(it.value(), at);
            else if (it.key() == "max") r.max = Seconds(it.value(), at);
            else Error(at, "unknown key (min and max are known)");
        }
        // Complains only about an empty object. One whose keys were all wrong has had an error for
        // each already and gets no second one here.
        if (!r.min && !r.max && v.empty()) Error(pointer, "needs \"min\" or \"max\"");
        // Equal ends are allowed and ask for exactly that value.
        if (r.min && r.max && *r.min > *r.max) Error(pointer, "min is above max");
        return r;
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

// Rounds for the messages only, while the checks compare the full values. A wait of 60.04 s
// against a bound of 60 is broken although both print as 60.0.
std::string Num(double v) { return fmt::format("{:.1f}", v); }

}  // namespace

// Starts from empty bounds and fills them as it reads, so after a false return out may hold part
// of the file and should not be used.
bool LoadPacing(const std::string& path, PacingBounds& out, std::vector<std::string>& errors) {
    out = PacingBounds{};
    // The list may already hold the caller's lines, so success means that it has not grown, not
    // that it is empty.
    const size_t before = errors.size();
    nlohmann::json doc;
    std::vector<LoadError> readErrors;
    if (!SceneLoader::ReadJsonFile(path, doc, readErrors)) {
        for (const LoadError& e : readErrors) errors.push_back(e.ToString());
        return false;
    }
    Reader reader(path, errors);
    if (!doc.is_object()) {
        reader.Error("", "must be an object");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string at = "/" + it.key();
        if (it.key() == "firstPurchaseSeconds") {
            out.firstPurchaseSeconds = reader.Seconds(it.value(), at);
        } else if (it.key() == "longestWaitSeconds") {
            out.longestWaitSeconds = reader.Seconds(it.value(), at);
        } else if (it.key() == "restaurants") {
            if (!it.value().is_object()) {
                reader.Error(at, "must be an object of restaurants by scene name");
                // Goes on with the next key, so that problems further down the file are reported
                // in the same load.
                continue;
            }
            for (auto r = it.value().begin(); r != it.value().end(); ++r) {
                const std::string rat = at + "/" + r.key();
                RestaurantBounds bounds;
                bounds.name = r.key();
                if (!r.value().is_object()) {
                    reader.Error(rat, "must be an object of bounds");
                    continue;
                }
                for (auto b = r.value().begin(); b != r.value().end(); ++b) {
                    const std::string bat = rat + "/" + b.key();
                    if (b.key() == "firstPurchaseSeconds") bounds.firstPurchaseSeconds = reader.Seconds(b.value(), bat);
                    else if (b.key() == "longestWaitSeconds") bounds.longestWaitSeconds = reader.Seconds(b.value(), bat);
                    else if (b.key() == "finishMinutes") bounds.finishMinutes = reader.ReadRange(b.value(), bat);
                    else reader.Error(bat, "unknown bound (firstPurchaseSeconds, longestWaitSeconds and finishMinutes are known)");
                }
                out.restaurants.push_back(std::move(bounds));
            }
        } else if (it.key() != "about") {
            // "about" is the one key that gets past this without being read, so it may hold any
            // value.
            reader.Error(at, "unknown key (firstPurchaseSeconds, longestWaitSeconds, restaurants and about are known)");
        }
    }
    return errors.size() == before;
}

// Goes through each seed twice: over the restaurants it played, for first purchase and longest
// wait, then over the restaurants in the bounds, for finishing. The second pass is what catches a
// restaurant the seed never reached, since the first has no entry for it.
std::vector<std::string> CheckBounds(const PacingBounds& bounds, const std::vector<SeedPlay>& runs) {
    std::vector<std::string> broken;
    for (const SeedPlay& run : runs) {
        const std::string seed = fmt::format("seed {}", run.seed);
        const auto own = [&](const std::string& name) -> const RestaurantBounds* {
            for (const RestaurantBounds& b : bounds.restaurants)
                if (b.name == name) return &b;
            return nullptr;
        };
        for (const RestaurantPlay& play : run.restaurants) {
            const RestaurantBounds* mine = own(play.name);
            // The fallback is made for each bound by itself: an entry that sets only
            // longestWaitSeconds still takes the file's firstPurchaseSeconds. A restaurant's own 0
            // counts as set and wins over the default.
            const std::optional<double> first =
                mine && mine->firstPurchaseSeconds ? mine->firstPurchaseSeconds : bounds.firstPurchaseSeconds;
            const std::optional<double> wait =
                mine && mine->longestWaitSeconds ? mine->longestWaitSeconds : bounds.longestWaitSeconds;
            // A restaurant where nothing was bought breaks any first purchase bound, however
            // large. A purchase exactly at the bound keeps it.
            if (first) {
                if (!play.firstPurchase)
                    broken.push_back(fmt::format("{} firstPurchaseSeconds: nothing bought at all ({})", play.name, seed));
                else if (*play.firstPurchase > *first)
                    broken.push_back(fmt::format("{} firstPurchaseSeconds: the first purchase came after {} s, over {} s ({})",
                                                 play.name, Num(*play.firstPurchase), Num(*first), seed));
            }
            if (wait && play.longestWait > *wait)
                broken.push_back(fmt::format(
                    "{} longestWaitSeconds: {} s with nothing affordable from {} s on, over {} s ({})", play.name,
                    Num(play.longestWait), Num(play.longestWaitFrom), Num(*wait), seed));
        }
        for (const RestaurantBounds& b : bounds.restaurants) {
            // Without finishMinutes a restaurant need not be reached or finished; its other bounds
            // apply only if it was played.
            if (!b.finishMinutes.min && !b.finishMinutes.max) continue;
            const RestaurantPlay* play = nullptr;
            for (const RestaurantPlay& p : run.restaurants)
                if (p.name == b.name) play = &p;
            if (!play) {
                broken.push_back(fmt::format("{} finishMinutes: never reached in {} min ({})", b.name,
                                             Num(run.seconds / 60.0), seed));
                continue;
            }
            if (!play->finished) {
                // The time shown is that of the last sample, and the test for an empty list is
                // needed because back() on an empty vector is undefined.
                broken.push_back(fmt::format("{} finishMinutes: not finished after {} min of play ({})", b.name,
                                             Num(play->samples.empty() ? 0.0 : play->samples.back().second / 60.0), seed));
                continue;
            }
            // Play is timed in seconds and the bound is in minutes: finishing at 2700 s is 45
            // minutes, which breaks a max of 40 and keeps one of 45, since both ends are
            // inclusive.
            const double minutes = *play->finished / 60.0;
            if (b.finishMinutes.min && minutes < *b.finishMinutes.min)
                broken.push_back(fmt::format("{} finishMinutes: finished after {} min, under {} min ({})", b.name,
                                             Num(minutes), Num(*b.finishMinutes.min), seed));
            if (b.finishMinutes.max && minutes > *b.finishMinutes.max)
                broken.push_back(fmt::format("{} finishMinutes: finished after {} min, over {} min ({})", b.name,
                                             Num(minutes), Num(*b.finishMinutes.max), seed));
        }
    }
    return broken;
}

}  // namespace fizz::balance
