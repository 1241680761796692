// The bot's rewarded requests go through the features' entry (AdvertisementManager), so they meet
// the same reachability and readiness check as a player's; the local provider's close button skips.
#include "AdBot.h"

#include "ShopMoves.h"

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "game/services/AdvertisementManager.h"
#include "game/services/MaxManager.h"

namespace fizz {

std::optional<AdBot::Mode> AdBot::ParseMode(const std::string& text) {
    if (text == "none") return Mode::None;
    if (text == "watch") return Mode::Watch;
    if (text == "skip") return Mode::Skip;
    return std::nullopt;
}

void AdBot::Frame(Runtime& runtime) {
    if (mode_ == Mode::None) return;
    Services* services = Services::Of(runtime);
    const LocalProviders* local = services ? services->Local() : nullptr;
    if (!local || !local->ads) return;
    if (auto shown = local->ads->OnScreen()) {
        if (mode_ == Mode::Skip && shown->format == AdFormat::Rewarded && !closed_) {
            local->ads->RequestClose();
            closed_ = true;
        }
        return;
    }
    closed_ = false;
    sinceRequest_ += runtime.time().deltaTime;
    const bool due = sinceRequest_ >= kSecondsBetweenRequests;
    // A rich visitor stays only 20 seconds, so it is asked for as soon as it stands there.
    if (!due && !ShopMoves::VisitorWaiting(runtime)) return;
    MaxManager* max = MaxManager::Instance();
    AdvertisementManager* ads = AdvertisementManager::Instance();
    // Like a player, it waits for the boost button to offer an ad rather than tapping into the notice.
    if (!max || !ads || !max->IsRewardedLoaded()) return;
    // Through the features' own buttons; a scene without them gets the plain boost request.
    if (ShopMoves::RequestRewarded(runtime, due)) {
        if (due) sinceRequest_ = 0.0f;
        return;
    }
    if (!due) return;
    sinceRequest_ = 0.0f;
    ads->ShowRewarded(kPlacement);
}

}  // namespace fizz
