// The bot's rewarded requests go through the features' entry (AdvertisementManager), so they meet
// the same reachability and readiness check as a player's; the local provider's close button skips.
#include "AdBot.h"

#include "bot/ShopMoves.h"

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "game/core/PlayStats.h"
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
    // A rich visitor stays only 20 seconds, so it is asked for as soon as it stands there, once
    // a visit (a skipped ad leaves the offer open, and a player does not ask again and again).
    const PlayStats* stats = PlayStats::Current();
    const int64_t visit = stats ? stats->richVisits : 0;
    const bool visitor = visit != askedVisit_ && ShopMoves::VisitorWaiting(runtime);
    if (!due && !visitor) return;
    MaxManager* max = MaxManager::Instance();
    AdvertisementManager* ads = AdvertisementManager::Instance();
    // Like a player, it waits for the boost button to offer an ad rather than tapping into the notice.
    if (!max || !ads || !max->IsRewardedLoaded()) return;
    if (visitor && ShopMoves::AskForVisitor(runtime)) {
        askedVisit_ = visit;
        return;
    }
    if (!due) return;
    sinceRequest_ = 0.0f;
    // Through the features' own buttons; a scene without them gets the plain boost request.
    if (!ShopMoves::AskForBoostOrOffer(runtime)) ads->ShowRewarded(kPlacement);
}

}  // namespace fizz
