// The game's figures in simulate's report: the wallet balance of the running scene, when it has
// one, and what the restaurant did during the run.
#include "game/GameReport.h"

#include "engine/core/Runtime.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"

namespace fizz {

void AddGameReport(Runtime& runtime, nlohmann::json& report) {
    if (runtime.activeScene()) {
        if (MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>()) report["money"] = wallet->Money();
        if (const PlayStats* stats = runtime.activeScene()->FindService<PlayStats>()) {
            report["customers_called"] = stats->customersCalled;
            report["passers_by"] = stats->passersBy;
            report["served"] = stats->served;
            report["paid"] = stats->paid;
            report["cleanings"] = stats->cleanings;
            report["upgrades"] = stats->upgrades;
            report["levels"] = stats->levels;
            report["interstitials_shown"] = stats->interstitialsShown;
            report["rewarded_shown"] = stats->rewardedShown;
            report["rewards_granted"] = stats->rewardsGranted;
            report["ad_events"] = stats->adEvents;
        }
    }
}

}  // namespace fizz
