// The social platform SDK (initialise, report app activation): interface, local provider and
// recorder.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"

namespace fizz {

class Console;

class SocialPlatformService {
public:
    using InitCompleteHandler = std::function<void()>;
    // Told whether the game is shown (true) or hidden behind the SDK's own screens (false).
    using GameShownHandler = std::function<void(bool isGameShown)>;

    virtual ~SocialPlatformService() = default;
    virtual bool IsInitialized() const = 0;
    // The completion handler runs whether or not initialisation worked; ask IsInitialized.
    virtual void Initialize(InitCompleteHandler onInitComplete, GameShownHandler onGameShown) = 0;
    virtual void ActivateApp() = 0;
};

struct SocialPlatformSettings {
    double initDelaySeconds = 0.5;
    double initFailureRate = 0.0;
};

class LocalSocialPlatform final : public SocialPlatformService {
public:
    LocalSocialPlatform(const SocialPlatformSettings& settings, std::shared_ptr<CallbackQueue> queue,
                        RandomSource random, Console& console);
    ~LocalSocialPlatform() override;
    LocalSocialPlatform(const LocalSocialPlatform&) = delete;
    LocalSocialPlatform& operator=(const LocalSocialPlatform&) = delete;

    bool IsInitialized() const override { return initialized_; }
    void Initialize(InitCompleteHandler onInitComplete, GameShownHandler onGameShown) override;
    // Reported only once initialised; before that the call is refused with a console line.
    void ActivateApp() override;

    int Activations() const { return activations_; }

private:
    SocialPlatformSettings settings_;
    std::shared_ptr<CallbackQueue> queue_;
    RandomSource random_;
    Console& console_;
    bool initialized_ = false;
    bool initializing_ = false;
    int activations_ = 0;
    std::vector<InitCompleteHandler> waiting_;
    std::vector<GameShownHandler> shownHandlers_;
};

// Keeps the handlers; a test sets `initialized` and calls them itself.
class RecordingSocialPlatform final : public SocialPlatformService {
public:
    bool IsInitialized() const override { return initialized; }
    void Initialize(InitCompleteHandler onInitComplete, GameShownHandler onGameShown) override {
        initCompleteHandlers.push_back(std::move(onInitComplete));
        gameShownHandlers.push_back(std::move(onGameShown));
    }
    void ActivateApp() override { ++activations; }

    bool initialized = false;
    int activations = 0;
    std::vector<InitCompleteHandler> initCompleteHandlers;
    std::vector<GameShownHandler> gameShownHandlers;
};

}  // namespace fizz
