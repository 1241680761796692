// The local game-analytics provider's timed start-up and tracking answer, and the recorder's.
#include "engine/services/GameAnalytics.h"

#include <cassert>

#include "engine/core/Console.h"

namespace fizz {

// Simulates an analytics SDK whose start-up and tracking prompt finish later, through callbacks
// posted on the shared queue. Nothing completes inside the call that asked for it; the queue has
// to be advanced. Flags keep a single start-up and a single prompt in flight, and listeners gather
// in a list until the answer comes. The recorder instead holds its listeners until a test answers
// them.
const char* TrackingAuthorizationName(TrackingAuthorization answer) {
    switch (answer) {
        case TrackingAuthorization::NotDetermined:
            return "notDetermined";
        case TrackingAuthorization::Restricted:
            return "restricted";
        case TrackingAuthorization::Denied:
            return "denied";
        case TrackingAuthorization::Authorized:
            return "authorized";
    }
    return "notDetermined";
}

LocalGameAnalytics::LocalGameAnalytics(const GameAnalyticsSettings& settings,
                                       std::shared_ptr<CallbackQueue> queue, RandomSource random,
                                       Console& console)
    : settings_(settings), queue_(std::move(queue)), random_(std::move(random)), console_(console) {
    assert(queue_ && random_);
}

// The posted callbacks capture this, so those still waiting must be dropped before the members go;
// their listeners are then not called.
LocalGameAnalytics::~LocalGameAnalytics() { queue_->CancelOwnedBy(this); }

void LocalGameAnalytics::Initialize() {
    if (initialized_ || initializing_) {
        console_.Log("game analytics: already initialised; the second initialisation is ignored");
        return;
    }
    initializing_ = true;
    queue_->Post(
        settings_.initDelaySeconds,
        [this] {
            // Cleared before the draw, so a failed start leaves both flags false and Initialize
            // can be called again.
            initializing_ = false;
            // With a rate of 0.25, a draw of 0.1 fails and a draw of 0.25 succeeds.
            if (random_() < static_cast<float>(settings_.initFailureRate)) {
                console_.Log("game analytics: initialisation failed; nothing is recorded");
                return;
            }
            initialized_ = true;
            console_.Log("game analytics: initialised");
        },
        this);
}

void LocalGameAnalytics::RequestTrackingAuthorization(TrackingAuthorizationListener listener) {
    assert(listener);
    if (answered_) {
        // The answer is copied at the time of the request, whereas the first prompt reads the
        // setting when its delay ends.
        queue_->Post(
            0.0, [listener = std::move(listener), answer = settings_.trackingAnswer] { listener(answer); },
            this);
        return;
    }
    // Requests made while the prompt is up share its one answer.
    waiting_.push_back(std::move(listener));
    // With a delay of 1.0, requests at 0 and 0.6 seconds are both answered at 1.0.
    if (asking_) return;
    asking_ = true;
    queue_->Post(
        settings_.trackingDelaySeconds,
        [this] {
            asking_ = false;
            answered_ = true;
            // Moved out so the loop does not walk the member list; a listener that asks again
            // finds answered_ set and goes through the queue.
            auto listeners = std::move(waiting_);
            waiting_.clear();
            for (auto& l : listeners) l(settings_.trackingAnswer);
        },
        this);
}

void RecordingGameAnalytics::Answer(TrackingAuthorization answer) {
    // A listener that asks again while being answered joins the emptied list and waits for the
    // next Answer.
    auto listeners = std::move(waiting);
    waiting.clear();
    for (auto& l : listeners) l(answer);
}

}  // namespace fizz
