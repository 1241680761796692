// The local rating popup: shown after a delay, one at a time, answered by the client or the decline rate.
#include "engine/services/RatingPopup.h"

#include <cassert>

#include "engine/core/Console.h"

namespace fizz {

LocalRatingPopup::LocalRatingPopup(const RatingPopupSettings& settings, std::shared_ptr<CallbackQueue> queue,
                                   RandomSource random, Console& console)
    : settings_(settings), queue_(std::move(queue)), random_(std::move(random)), console_(console) {
    assert(queue_ && random_);
}

LocalRatingPopup::~LocalRatingPopup() { queue_->CancelOwnedBy(this); }

void LocalRatingPopup::ShowNow() {
    queue_->Post(
        settings_.showDelaySeconds,
        [this] {
            if (showing_) {
                console_.Log("rating popup: already on screen; the request is declined");
                return;
            }
            if (random_() < static_cast<float>(settings_.declineRate)) {
                console_.Log("rating popup: the platform declined to show it");
                return;
            }
            showing_ = true;
            ++timesShown_;
            console_.Log("rating popup: shown");
        },
        this);
}

}  // namespace fizz
