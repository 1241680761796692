// The remote configuration service (dependency check, fetch, activate, read a value): interface,
// local provider serving a JSON file of values, and recorder.
#include "engine/services/RemoteConfig.h"

#include <fmt/format.h>

#include <cassert>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "engine/core/Console.h"
#include "engine/scenefile/JsonFile.h"
#include "engine/services/NetworkReachability.h"

namespace fizz {

namespace {

// Serves configuration values in two stages, so that reads don't change in the middle of a fetch.
// Fetch posts CompleteFetch to the callback queue, which reads the values file into fetched_;
// Activate later copies that into active_, the only map GetValueAsDouble looks at. A new value is
// therefore visible only after a fetch and then an activation have both completed. The recorder at
// the end has no delays or file: it notes each call and leaves its tasks for a test to complete.
const char* KindOfValue(const nlohmann::json& value) {
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "a boolean";
    if (value.is_null()) return "null";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "a number";
}

// Succeeds only when the whole text is one finite number, with whitespace allowed around it.
bool ParseNumber(const std::string& text, double& out) {
    // The classic locale, so a device set to a decimal comma reads "2.5" the same way.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    if (in.fail()) return false;
    in >> std::ws;
    // Anything left after the number rejects the text: "45 " reaches the end and passes, "45
    // coins" does not.
    if (!in.eof()) return false;
    out = v;
    return std::isfinite(v);
}

}  // namespace

double RemoteValueAsDouble(const std::string& key, const nlohmann::json& value, Console& console) {
    // JSON booleans don't count as numbers here, so true takes the path to the console line and 0.
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        double v = 0.0;
        if (ParseNumber(value.get<std::string>(), v)) return v;
    }
    console.Log(std::string("remote config: the value of '") + key + "' is " + KindOfValue(value) +
                ", not a number; it reads as 0");
    return 0.0;
}

LocalRemoteConfig::LocalRemoteConfig(const RemoteConfigSettings& settings, std::string valuesPath,
                                     std::shared_ptr<CallbackQueue> queue, RandomSource random,
                                     Console& console, const ReachabilityService* network)
    : settings_(settings),
      valuesPath_(std::move(valuesPath)),
      queue_(std::move(queue)),
      random_(std::move(random)),
      console_(console),
      network_(network) {
    assert(queue_ && random_);
}

// The posted callbacks hold a raw this and the queue is shared, so it may outlive this object;
// those still waiting have to go first.
LocalRemoteConfig::~LocalRemoteConfig() { queue_->CancelOwnedBy(this); }

ServiceTask LocalRemoteConfig::CheckAndFixDependencies() {
    TaskCompletion completion(queue_);
    queue_->Post(
        settings_.dependencyDelaySeconds, [completion]() mutable { completion.Succeed(); }, this);
    return completion.Task();
}

ServiceTask LocalRemoteConfig::Fetch(double cacheExpirationSeconds) {
    TaskCompletion completion(queue_);
    lastFetchStatus_ = FetchStatus::Pending;
    // With a success at queue time 100 and an expiration of 60, a fetch at 150 is served from the
    // cache and one at 160 goes to the file again. The cached path makes no random draw and
    // doesn't look at the network, so neither can fail it.
    const bool cached = hasFetched_ && cacheExpirationSeconds > 0.0 &&
                        queue_->Now() - lastSuccessTime_ < cacheExpirationSeconds;
    if (cached) {
        // Values still fresh enough: no trip to the server.
        queue_->Post(
            0.0,
            [this, completion]() mutable {
                lastFetchStatus_ = FetchStatus::Success;
                completion.Succeed();
            },
            this);
    } else {
        queue_->Post(
            settings_.fetchDelaySeconds, [this, completion] { CompleteFetch(completion); }, this);
    }
    return completion.Task();
}

void LocalRemoteConfig::CompleteFetch(TaskCompletion completion) {
    auto fail = [&](const std::string& why) {
        lastFetchStatus_ = FetchStatus::Failure;
        completion.Fail(why);
    };
    // Drawn before the network check, so a fetch uses up one number whether or not the network is
    // there, and a seeded run keeps its sequence.
    const bool unlucky = random_() < static_cast<float>(settings_.fetchFailureRate);
    if (network_ && network_->Reachability() == NetworkReachability::NotReachable) return fail("no network");
    if (unlucky) return fail("the server did not answer");

    std::string text;
    JsonProblem problem;
    if (!ReadContentText(valuesPath_, text, problem)) {
        console_.Log(fmt::format("remote config: cannot read the values file '{}' (it {}); the fetch fails",
                                 valuesPath_, problem.reason));
        return fail("cannot read the values file");
    }
    nlohmann::json values;
    if (!ParseJsonText(text, values, problem) && !problem.pointer.empty()) {
        console_.Log(fmt::format("remote config: the values file '{}': {}: {}; the fetch fails", valuesPath_,
                                 problem.pointer, problem.reason));
        return fail("broken values file");
    }
    if (!values.is_object()) {
        console_.Log("remote config: the values file '" + valuesPath_ +
                     "' is not a JSON object of key and value; the fetch fails");
        return fail("broken values file");
    }
    // Reached only once the file has passed the checks above, so a failed fetch leaves the earlier
    // values and their success time in place. Clearing first drops keys that are no longer in the
    // file.
    fetched_.clear();
    for (const auto& [key, value] : values.items()) fetched_[key] = value;
    hasFetched_ = true;
    lastSuccessTime_ = queue_->Now();
    // Set before the task completes, so a continuation that asks for the status finds Success.
    lastFetchStatus_ = FetchStatus::Success;
    completion.Succeed();
}

ServiceTask LocalRemoteConfig::Activate() {
    TaskCompletion completion(queue_);
    queue_->Post(
        settings_.activateDelaySeconds,
        [this, completion]() mutable {
            // Copied when the delay ends, so a fetch that completes in the meantime is included.
            // Before the first successful fetch there is nothing to copy, and the task still
            // succeeds.
            if (hasFetched_) active_ = fetched_;
            completion.Succeed();
        },
        this);
    return completion.Task();
}

double LocalRemoteConfig::GetValueAsDouble(const std::string& key) const {
    const auto it = active_.find(key);
    // An absent key reads as 0 silently; only a value that can't be converted is reported, on each
    // read.
    if (it == active_.end()) return 0.0;
    return RemoteValueAsDouble(key, it->second, console_);
}

RecordingRemoteConfig::RecordingRemoteConfig(std::shared_ptr<CallbackQueue> queue, Console& console)
    : queue_(std::move(queue)), console_(console) {
    assert(queue_);
}

ServiceTask RecordingRemoteConfig::CheckAndFixDependencies() {
    calls.push_back("CheckAndFixDependencies");
    // The stored completion belongs to the returned task, which stays open until the test settles
    // it.
    dependencyChecks.emplace_back(queue_);
    return dependencyChecks.back().Task();
}

ServiceTask RecordingRemoteConfig::Fetch(double cacheExpirationSeconds) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Default stream precision keeps six digits: 3600 gives "Fetch 3600", but 1234567 gives "Fetch
    // 1.23457e+06". The exact number is in cacheExpirations.
    text << "Fetch " << cacheExpirationSeconds;
    calls.push_back(text.str());
    cacheExpirations.push_back(cacheExpirationSeconds);
    fetches.emplace_back(queue_);
    return fetches.back().Task();
}

ServiceTask RecordingRemoteConfig::Activate() {
    calls.push_back("Activate");
    activations.emplace_back(queue_);
    return activations.back().Task();
}

double RecordingRemoteConfig::GetValueAsDouble(const std::string& key) const {
    // Noted before the lookup, so reads of absent keys are listed too.
    reads.push_back(key);
    const auto it = values.find(key);
    return it == values.end() ? 0.0 : RemoteValueAsDouble(key, it->second, console_);
}

}  // namespace fizz
