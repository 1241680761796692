// The outside services' configuration: keys, ad unit ids, the platform and how each local
// provider behaves, read from the "services" section of the game's configuration and from
// environment variables, with a default for every missing field.
#include "engine/services/ServicesConfig.h"

#include <fmt/format.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Console.h"
#include "engine/scenefile/JsonFile.h"

namespace fizz {

namespace {

using Json = nlohmann::json;

// The names carry their article so they fit straight into "expected ..., got ..." messages. Signed
// and unsigned integers share the default case.
const char* TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        // Fractions are named apart from other numbers so that a rejected 2.5 in a whole-number
        // field explains itself.
        case Json::value_t::number_float:
            return "a fractional number";
        default:
            return "a number";
    }
}

template <class Enum>
using Choices = std::vector<std::pair<const char*, Enum>>;

// Reads the fields of one object, reporting each problem once with the field's JSON pointer.
class FieldReader {
public:
    // The reader keeps a pointer into the JSON tree and copies nothing, so the tree must outlive
    // it and stay unchanged. A null object is allowed: every field then counts as absent.
    FieldReader(const Json* object, std::string pointer, Console& console)
        : object_(object), pointer_(std::move(pointer)), console_(console) {}

    void Number(const char* name, double& out, double min, double max) {
        // As in the other field methods, `out` comes in holding the default. An absent field
        // leaves it alone silently, and a wrong one leaves it alone and logs it as the value in
        // use.
        const Json* v = Take(name);
        if (!v) return;
        // Both bounds are inclusive, and whole numbers are accepted too, so a delay may be written
        // as 2 or 2.0.
        if (v->is_number() && v->get<double>() >= min && v->get<double>() <= max) {
            out = v->get<double>();
            return;
        }
        Problem(name, fmt::format("a number from {} to {}", min, max), *v, fmt::format("{}", out));
    }
    void Seconds(const char* name, double& out) { Number(name, out, 0.0, 1e6); }
    void Rate(const char* name, double& out) { Number(name, out, 0.0, 1.0); }

    void Integer(const char* name, int64_t& out, int64_t min, int64_t max) {
        const Json* v = Take(name);
        if (!v) return;
        // Only JSON integers pass, so 5.0 is refused although its value is whole. An unsigned
        // value is compared with `max` alone, which is enough while callers pass a minimum of 0 or
        // less and a `max` that is not negative. Read as signed, 18446744073709551615 would become
        // -1.
        if (v->is_number_integer()) {
            // Read as unsigned first when it is one, so huge values don't wrap.
            const bool fits = v->is_number_unsigned() ? v->get<uint64_t>() <= static_cast<uint64_t>(max)
                                                      : v->get<int64_t>() >= min && v->get<int64_t>() <= max;
            if (fits) {
                out = v->is_number_unsigned() ? static_cast<int64_t>(v->get<uint64_t>()) : v->get<int64_t>();
                return;
            }
        }
        Problem(name, fmt::format("a whole number from {} to {}", min, max), *v, fmt::format("{}", out));
    }

    void Bool(const char* name, bool& out) {
        const Json* v = Take(name);
        if (!v) return;
        if (v->is_boolean()) {
            out = v->get<bool>();
            return;
        }
        Problem(name, "true or false", *v, out ? "true" : "false");
    }

    void String(const char* name, std::string& out) {
        const Json* v = Take(name);
        if (!v) return;
        if (v->is_string()) {
            out = v->get<std::string>();
            return;
        }
        Problem(name, "a string", *v, "\"" + out + "\"");
    }

    // An ad unit id: a wrong value names only the masked id it keeps.
    void Identifier(const char* name, std::string& out) {
        const Json* v = Take(name);
        if (!v) return;
        if (v->is_string()) {
            out = v->get<std::string>();
            return;
        }
        Problem(name, "a string", *v, out.empty() ? "no id" : MaskedId(out));
    }

    void SecretString(const char* name, Secret& out) {
        const Json* v = Take(name);
        if (!v) return;
        if (v->is_string()) {
            out = Secret(v->get<std::string>());
            return;
        }
        // The fallback is fixed text, so the message never prints what `out` holds.
        Problem(name, "a string", *v, "no key");
    }

    template <class Enum>
    void Choice(const char* name, Enum& out, const Choices<Enum>& choices) {
        // The match is exact and case-sensitive. "Android" for the platform is logged as a string
        // that is not one of "android", "iphone", "desktop", "development", and the platform keeps
        // its default.
        const Json* v = Take(name);
        if (!v) return;
        std::string names;
        const char* current = "";
        for (const auto& [text, value] : choices) {
            if (v->is_string() && v->get<std::string>() == text) {
                out = value;
                return;
            }
            // The list of accepted names grows as the search goes on, so it is complete exactly
            // when nothing matched and the message needs it.
            names += std::string(names.empty() ? "" : ", ") + "\"" + text + "\"";
        }
        // Looks the kept value up in reverse to name it in the message. If the table has no entry
        // for it, the name stays empty.
        for (const auto& [text, value] : choices) {
            if (value == out) current = text;
        }
        // The text is shown only when the value is a string, because Problem reads it as one and
        // that read throws for other types.
        Problem(name, "one of " + names, *v, std::string("\"") + current + "\"", v->is_string());
    }

    // The object under `name`, or a reader with nothing to read when it is absent or not one.
    FieldReader Object(const char* name) {
        // A section of the wrong type is reported once here. Its fields are then read from a null
        // object, so they keep their defaults without a message each.
        const Json* v = Take(name);
        if (v && !v->is_object()) {
            Problem(name, "an object", *v, "the defaults");
            v = nullptr;
        }
        // The child's pointer extends the parent's, so a field of "ads" is reported as
        // "/services/ads/revenue".
        return FieldReader(v, pointer_ + "/" + name, console_);
    }

    // Reports the fields nothing asked for: a misspelt name would otherwise go unnoticed.
    void ReportUnknown() {
        // Call this after the last field has been read: it compares the object's keys with the
        // names Take has collected so far, so a field read later would be reported as unknown.
        if (!object_) return;
        for (const auto& item : object_->items()) {
            if (!read_.count(item.key())) {
                console_.Log("services: " + pointer_ + "/" + item.key() +
                             " is not a known setting; it is ignored");
            }
        }
    }

private:
    const Json* Take(const char* name) {
        // The name is recorded before the value is looked up or checked. A field with a bad value
        // thus gets its own message and is not reported as unknown as well.
        read_.insert(name);
        if (!object_) return nullptr;
        const auto it = object_->find(name);
        return it == object_->end() ? nullptr : &*it;
    }

    // Only the type of a wrong value is named (and a string's text when it is a choice), so a
    // secret put in the wrong place is not echoed.
    void Problem(const char* name, const std::string& expected, const Json& got, const std::string& fallback,
                 bool showText = false) {
        std::string what = TypeName(got);
        if (showText) what += " \"" + got.get<std::string>() + "\"";
        console_.Log("services: " + pointer_ + "/" + name + ": expected " + expected + ", got " + what +
                     "; using " + fallback);
    }

    const Json* object_;
    std::string pointer_;
    Console& console_;
    std::set<std::string> read_;
};

bool IsSdkKeyShaped(const std::string& key) {
    // The length is tested first, so a key of any other size fails without looking at its
    // characters. Plain ASCII ranges keep the result independent of the locale, and a hyphen or a
    // space fails.
    if (key.size() != 86) return false;
    for (const char c : key) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool IsAdUnitIdShaped(const std::string& id) {
    if (id.size() != 16) return false;
    for (const char c : id) {
        // Uppercase digits fail: "0123456789abcdef" passes and "0123456789ABCDEF" does not.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// This only logs and never changes the id. An empty id gets a message naming the setting to fill
// in, an oddly shaped one is logged in masked form, and a well-shaped one passes silently.
void CheckAdUnitId(const char* format, const char* field, const std::string& id, Console& console) {
    if (id.empty()) {
        console.Log(fmt::format("services: no {} ad unit id is set (/services/ads/{}); {} ads will not load",
                                format, field, format));
    } else if (!IsAdUnitIdShaped(id)) {
        console.Log(
            fmt::format("services: the {} ad unit id {} is not 16 lowercase hexadecimal digits; "
                        "it is used as it is",
                        format, MaskedId(id)));
    }
}

}  // namespace

const char* PlatformName(RuntimePlatform platform) {
    // The switch has no default, so compilers can warn when a new platform is left out. The return
    // after it serves only values outside the enum.
    switch (platform) {
        case RuntimePlatform::Android:
            return "android";
        case RuntimePlatform::IPhone:
            return "iphone";
        case RuntimePlatform::Desktop:
            return "desktop";
        case RuntimePlatform::DevelopmentEnvironment:
            return "development";
    }
    return "android";
}

std::optional<std::string> SystemEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives nullopt and one set to nothing gives an empty string. The callers in
    // this file treat both as absent. The value is copied because later changes to the environment
    // may invalidate the pointer getenv returns.
    if (!value) return std::nullopt;
    return std::string(value);
}

ServicesConfig ParseServicesConfig(const Json& section, Console& console,
                                   const EnvironmentLookup& environment) {
    // Everything starts from the defaults, and later steps overwrite only what they can read. The
    // order sets precedence: the file's section, then the FIZZ_SERVICES patch, then the single
    // variables for the key and ad units.
    ServicesConfig config;
    Json merged = Json::object();
    // A null section leaves `merged` empty without a message, since having no configuration is
    // allowed. Any other type that is not an object is reported and treated the same way.
    if (section.is_object()) {
        merged = section;
    } else if (!section.is_null()) {
        console.Log(std::string("services: /services: expected an object, got ") + TypeName(section) +
                    "; using the defaults");
    }
    // The patch is merged before any field is read, so its values go through the same type, range
    // and unknown-name checks as the file's.
    if (const auto patch = environment("FIZZ_SERVICES"); patch && !patch->empty()) {
        Json parsed;
        JsonProblem problem;
        // A parse failure that names a place is logged with that place and its reason. Anything
        // else is judged by whether `parsed` is an object.
        if (!ParseJsonText(*patch, parsed, problem) && !problem.pointer.empty()) {
            console.Log("services: FIZZ_SERVICES: " + problem.pointer + ": " + problem.reason + "; it is ignored");
        } else if (parsed.is_object()) {
            // A merge patch works field by field. If the file has {"ads": {"revenue": 1,
            // "loadDelaySeconds": 2}} and the patch {"ads": {"revenue": 3}}, revenue becomes 3 and
            // the delay stays 2. A null in the patch removes the field, which brings its default
            // back.
            merged.merge_patch(parsed);
        } else {
            console.Log("services: FIZZ_SERVICES is not a JSON object; it is ignored");
        }
    }

    // These spellings match what PlatformName returns, so a name from there can be read back here.
    // Change the two together.
    const Choices<RuntimePlatform> platforms = {{"android", RuntimePlatform::Android},
                                                {"iphone", RuntimePlatform::IPhone},
                                                {"desktop", RuntimePlatform::Desktop},
                                                {"development", RuntimePlatform::DevelopmentEnvironment}};
    const Choices<NetworkReachability> reachabilities = {
        {"notReachable", NetworkReachability::NotReachable},
        {"carrierData", NetworkReachability::ReachableViaCarrierDataNetwork},
        {"localNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}};
    const Choices<TrackingAuthorization> answers = {{"notDetermined", TrackingAuthorization::NotDetermined},
                                                    {"restricted", TrackingAuthorization::Restricted},
                                                    {"denied", TrackingAuthorization::Denied},
                                                    {"authorized", TrackingAuthorization::Authorized}};

    // `merged` must not change from here on, because this reader and the section readers made from
    // it point into it.
    FieldReader root(&merged, "/services", console);
    // The seed passes through 64 bits because its upper limit, 4294967295, does not fit a signed
    // 32-bit integer. The range check makes the cast back lossless.
    int64_t seed = config.seed;
    root.Integer("seed", seed, 0, 4294967295LL);
    config.seed = static_cast<uint32_t>(seed);
    root.Choice("platform", config.platform, platforms);
    root.Choice("reachability", config.reachability, reachabilities);

    {
        // Each section follows the same pattern: Object marks the section as known to the root,
        // the fields are read, and ReportUnknown closes it. A new setting must be read before that
        // last call.
        FieldReader ads = root.Object("ads");
        ads.SecretString("sdkKey", config.adIds.sdkKey);
        ads.Identifier("interstitialAdUnitId", config.adIds.interstitialAdUnitId);
        ads.Identifier("rewardedAdUnitId", config.adIds.rewardedAdUnitId);
        ads.Identifier("bannerAdUnitId", config.adIds.bannerAdUnitId);
        LocalAdSettings& a = config.ads;
        ads.Seconds("initDelaySeconds", a.initDelaySeconds);
        ads.Seconds("loadDelaySeconds", a.loadDelaySeconds);
        ads.Rate("loadFailureRate", a.loadFailureRate);
        ads.Rate("displayFailureRate", a.displayFailureRate);
        ads.Seconds("interstitialShowSeconds", a.interstitialShowSeconds);
        ads.Seconds("rewardedShowSeconds", a.rewardedShowSeconds);
        ads.String("networkName", a.networkName);
        ads.String("networkPlacement", a.networkPlacement);
        ads.Number("revenue", a.revenue, 0.0, 1e6);
        ads.String("rewardLabel", a.rewardLabel);
        // Integer needs an int64_t, so the amount is widened and narrowed again. The limit of
        // 1000000 fits an int.
        int64_t amount = a.rewardAmount;
        ads.Integer("rewardAmount", amount, 0, 1000000);
        a.rewardAmount = static_cast<int>(amount);
        ads.ReportUnknown();
    }
    {
        FieldReader product = root.Object("productAnalytics");
        product.String("logFile", config.productAnalyticsLog);
        product.ReportUnknown();
    }
    {
        FieldReader game = root.Object("gameAnalytics");
        game.Choice("trackingAnswer", config.gameAnalytics.trackingAnswer, answers);
        game.Seconds("trackingDelaySeconds", config.gameAnalytics.trackingDelaySeconds);
        game.Seconds("initDelaySeconds", config.gameAnalytics.initDelaySeconds);
        game.Rate("initFailureRate", config.gameAnalytics.initFailureRate);
        game.ReportUnknown();
    }
    {
        FieldReader remote = root.Object("remoteConfig");
        RemoteConfigSettings& r = config.remoteConfig;
        remote.String("valuesFile", r.valuesFile);
        remote.Seconds("dependencyDelaySeconds", r.dependencyDelaySeconds);
        remote.Seconds("fetchDelaySeconds", r.fetchDelaySeconds);
        remote.Rate("fetchFailureRate", r.fetchFailureRate);
        remote.Seconds("activateDelaySeconds", r.activateDelaySeconds);
        remote.ReportUnknown();
    }
    {
        FieldReader social = root.Object("social");
        social.Seconds("initDelaySeconds", config.social.initDelaySeconds);
        social.Rate("initFailureRate", config.social.initFailureRate);
        social.ReportUnknown();
    }
    {
        FieldReader rating = root.Object("rating");
        rating.Seconds("showDelaySeconds", config.rating.showDelaySeconds);
        rating.Rate("declineRate", config.rating.declineRate);
        rating.ReportUnknown();
    }
    {
        FieldReader haptics = root.Object("haptics");
        haptics.Bool("supported", config.haptics.supported);
        haptics.ReportUnknown();
    }
    {
        FieldReader notifications = root.Object("notifications");
        notifications.String("scheduleFile", config.notificationSchedule);
        notifications.ReportUnknown();
    }
    // The root comes last, once every section has been asked for. This is where a misspelt section
    // such as "ad" is reported; its contents are not looked at.
    root.ReportUnknown();

    // Environment variables last: a developer's key or test units win over the file.
    if (auto key = environment("FIZZ_AD_SDK_KEY"); key && !key->empty()) config.adIds.sdkKey = Secret(*key);
    // A variable set to an empty string does not clear the file's id; it counts as unset.
    if (auto id = environment("FIZZ_AD_INTERSTITIAL_UNIT_ID"); id && !id->empty())
        config.adIds.interstitialAdUnitId = *id;
    if (auto id = environment("FIZZ_AD_REWARDED_UNIT_ID"); id && !id->empty())
        config.adIds.rewardedAdUnitId = *id;
    if (auto id = environment("FIZZ_AD_BANNER_UNIT_ID"); id && !id->empty())
        config.adIds.bannerAdUnitId = *id;

    // The checks come after the overrides, so they judge the values that will be used, wherever
    // they came from. They log and leave the configuration as it is.
    if (config.adIds.sdkKey.Empty()) {
        // Usual for local play, where no real ad network is reached: said once, as information.
        console.Log("services: no ad SDK key is set, so this run shows no ads (FIZZ_AD_SDK_KEY sets one)");
    } else if (!IsSdkKeyShaped(config.adIds.sdkKey.Reveal())) {
        // The key is revealed only for the shape test, and the message prints its redacted form.
        console.Log("services: the ad SDK key " + config.adIds.sdkKey.Redacted() +
                    " is not 86 letters, digits or underscores; it is used as it is");
    }
    // The ids are checked even when no key is set, so one run's log shows everything still to be
    // filled in.
    CheckAdUnitId("interstitial", "interstitialAdUnitId", config.adIds.interstitialAdUnitId, console);
    CheckAdUnitId("rewarded", "rewardedAdUnitId", config.adIds.rewardedAdUnitId, console);
    CheckAdUnitId("banner", "bannerAdUnitId", config.adIds.bannerAdUnitId, console);
    return config;
}

}  // namespace fizz
