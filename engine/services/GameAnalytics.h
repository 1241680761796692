// The game-analytics service (initialise; app-tracking authorisation on iPhone): interface,
// local provider and recorder.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"

namespace fizz {

class Console;

enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

// "notDetermined", "restricted", "denied", "authorized": the names used in configuration.
const char* TrackingAuthorizationName(TrackingAuthorization answer);

// Receives the player's answer once it is known.
using TrackingAuthorizationListener = std::function<void(TrackingAuthorization)>;

class GameAnalyticsService {
public:
    virtual ~GameAnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual void RequestTrackingAuthorization(TrackingAuthorizationListener listener) = 0;
};

struct GameAnalyticsSettings {
    TrackingAuthorization trackingAnswer = TrackingAuthorization::Authorized;
    double trackingDelaySeconds = 1.0;  // how long the player takes to answer the prompt
    double initDelaySeconds = 0.5;
    double initFailureRate = 0.0;  // chance that an initialisation does not come up
};

// Initialisation comes up after its delay, or fails with a console line (a later Initialize tries
// again). The player answers the first tracking prompt after the configured delay; the platform
// remembers the answer, so later requests are answered with it on the next tick without asking.
class LocalGameAnalytics final : public GameAnalyticsService {
public:
    LocalGameAnalytics(const GameAnalyticsSettings& settings, std::shared_ptr<CallbackQueue> queue,
                       RandomSource random, Console& console);
    ~LocalGameAnalytics() override;
    LocalGameAnalytics(const LocalGameAnalytics&) = delete;
    LocalGameAnalytics& operator=(const LocalGameAnalytics&) = delete;

    void Initialize() override;
    void RequestTrackingAuthorization(TrackingAuthorizationListener listener) override;

    bool IsInitialized() const { return initialized_; }
    GameAnalyticsSettings& Settings() { return settings_; }

private:
    GameAnalyticsSettings settings_;
    std::shared_ptr<CallbackQueue> queue_;
    RandomSource random_;
    Console& console_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool answered_ = false;
    bool asking_ = false;
    std::vector<TrackingAuthorizationListener> waiting_;
};

// Keeps the listeners so a test can answer them with Answer.
class RecordingGameAnalytics final : public GameAnalyticsService {
public:
    void Initialize() override { ++initializeCalls; }
    void RequestTrackingAuthorization(TrackingAuthorizationListener listener) override {
        ++trackingRequests;
        waiting.push_back(std::move(listener));
    }
    // Answers every listener that is waiting, once each.
    void Answer(TrackingAuthorization answer);

    int initializeCalls = 0;
    int trackingRequests = 0;
    std::vector<TrackingAuthorizationListener> waiting;
};

}  // namespace fizz
