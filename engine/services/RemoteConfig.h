// The remote configuration service (dependency check, fetch, activate, read a value): interface,
// local provider serving a JSON file of values, and recorder.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"
#include "engine/services/ServiceTask.h"

namespace fizz {

class Console;
class ReachabilityService;

enum class FetchStatus { NoFetchYet, Pending, Success, Failure };

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    virtual ServiceTask CheckAndFixDependencies() = 0;
    // A cache expiration of zero always asks the server.
    virtual ServiceTask Fetch(double cacheExpirationSeconds) = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    // Makes the values of the last successful fetch the ones that reads see.
    virtual ServiceTask Activate() = 0;
    // An active value; 0 when the key is absent or its value is not a number.
    virtual double GetValueAsDouble(const std::string& key) const = 0;
};

// Reads a remote value as a double: numbers as they are, strings that hold a whole finite
// number ("45", " 2.5 "), anything else as 0 with a console line naming the key.
double RemoteValueAsDouble(const std::string& key, const nlohmann::json& value, Console& console);

struct RemoteConfigSettings {
    std::string valuesFile = "remote_config.json";  // the "server": one JSON object of key → value
    double dependencyDelaySeconds = 0.2;
    double fetchDelaySeconds = 1.0;
    double fetchFailureRate = 0.0;
    double activateDelaySeconds = 0.1;
};

// The values file is read when a fetch completes, so editing it while the game runs is like
// changing the values on the server.
class LocalRemoteConfig final : public RemoteConfigService {
public:
    // `valuesPath` is the file to serve (the settings' file already resolved); `network` may be
    // null, otherwise a fetch fails while it reports no network.
    LocalRemoteConfig(const RemoteConfigSettings& settings, std::string valuesPath,
                      std::shared_ptr<CallbackQueue> queue, RandomSource random, Console& console,
                      const ReachabilityService* network = nullptr);
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    ServiceTask CheckAndFixDependencies() override;
    ServiceTask Fetch(double cacheExpirationSeconds) override;
    FetchStatus LastFetchStatus() const override { return lastFetchStatus_; }
    ServiceTask Activate() override;
    double GetValueAsDouble(const std::string& key) const override;

    // The delays and failure rate in use; a change affects the requests made afterwards.
    RemoteConfigSettings& Settings() { return settings_; }

private:
    void CompleteFetch(TaskCompletion completion);

    RemoteConfigSettings settings_;
    std::string valuesPath_;
    std::shared_ptr<CallbackQueue> queue_;
    RandomSource random_;
    Console& console_;
    const ReachabilityService* network_;
    FetchStatus lastFetchStatus_ = FetchStatus::NoFetchYet;
    bool hasFetched_ = false;
    double lastSuccessTime_ = 0.0;  // queue time of the last successful fetch
    std::map<std::string, nlohmann::json> fetched_;
    std::map<std::string, nlohmann::json> active_;
};

// Hands the tests every task it returned, to complete as they like; reads come from `values`.
class RecordingRemoteConfig final : public RemoteConfigService {
public:
    // The queue runs the continuations, as it does for the real provider.
    explicit RecordingRemoteConfig(std::shared_ptr<CallbackQueue> queue, Console& console);

    ServiceTask CheckAndFixDependencies() override;
    ServiceTask Fetch(double cacheExpirationSeconds) override;
    FetchStatus LastFetchStatus() const override { return lastFetchStatus; }
    ServiceTask Activate() override;
    double GetValueAsDouble(const std::string& key) const override;

    std::vector<std::string> calls;          // "CheckAndFixDependencies", "Fetch 0", "Activate"
    mutable std::vector<std::string> reads;  // the keys read, in order
    std::vector<TaskCompletion> dependencyChecks, fetches, activations;
    std::vector<double> cacheExpirations;
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    std::map<std::string, nlohmann::json> values;

private:
    std::shared_ptr<CallbackQueue> queue_;
    Console& console_;
};

}  // namespace fizz
