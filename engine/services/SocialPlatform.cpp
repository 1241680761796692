// The local social platform's timed start-up and app activation, and the recorder's calls.
#include "engine/services/SocialPlatform.h"

#include <cassert>

#include "engine/core/Console.h"

namespace fizz {

LocalSocialPlatform::LocalSocialPlatform(const SocialPlatformSettings& settings,
                                         std::shared_ptr<CallbackQueue> queue, RandomSource random,
                                         Console& console)
    : settings_(settings), queue_(std::move(queue)), random_(std::move(random)), console_(console) {
    assert(queue_ && random_);
}

LocalSocialPlatform::~LocalSocialPlatform() { queue_->CancelOwnedBy(this); }

void LocalSocialPlatform::Initialize(InitCompleteHandler onInitComplete, GameShownHandler onGameShown) {
    // The SDK only calls it when its own screens cover the game, and the local one has none.
    if (onGameShown) shownHandlers_.push_back(std::move(onGameShown));
    if (onInitComplete) waiting_.push_back(std::move(onInitComplete));
    if (initialized_) {
        // Already done: answer on the next tick, as the SDK does.
        queue_->Post(
            0.0,
            [this] {
                auto handlers = std::move(waiting_);
                waiting_.clear();
                for (auto& h : handlers) h();
            },
            this);
        return;
    }
    if (initializing_) return;
    initializing_ = true;
    queue_->Post(
        settings_.initDelaySeconds,
        [this] {
            initializing_ = false;
            initialized_ = !(random_() < static_cast<float>(settings_.initFailureRate));
            if (!initialized_) console_.Log("social platform: initialisation failed");
            auto handlers = std::move(waiting_);
            waiting_.clear();
            for (auto& h : handlers) h();
        },
        this);
}

void LocalSocialPlatform::ActivateApp() {
    if (!initialized_) {
        console_.Log("social platform: app activation reported before initialisation; ignored");
        return;
    }
    ++activations_;
}

}  // namespace fizz
