// The game's figures in simulate's report: the wallet balance of the running scene, when it has
// one, how many unlockers are open, and what the restaurant did during the run.
#include "game/GameReport.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {

// Copies figures from the active scene into the caller's JSON object, looking up the wallet, the
// unlocker registry and the play statistics independently. A source that is not found leaves its
// keys out, so a missing key means there was nothing to read, while a zero is a real figure.
// Without an active scene the report is left as it came.
void AddGameReport(Runtime& runtime, nlohmann::json& report) {
    if (runtime.activeScene()) {
        if (MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>()) report["money"] = wallet->Money();
        if (UnlockerHandler* unlocks = runtime.FindInstance<UnlockerHandler>()) {
            int unlocked = 0;
            // An entry may be an empty reference, so it is tested before its state is read.
            for (const Ref<UnlockerBaseClass>& u : unlocks->unlockers)
                if (u && u->State() == UnlockerBaseClass::kUnlocked) ++unlocked;
            report["unlocked"] = unlocked;
        }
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
            // Starts as an empty object because a default json value is null; a run without
            // unlocks then reports {}.
            nlohmann::json times = nlohmann::json::object();
            // Rounds to tenths of a second: 12.34 becomes 123.4, then 123, then 12.3.
            for (const auto& [key, seconds] : stats->unlockTimes) times[key] = std::round(seconds * 10.0) / 10.0;
            report["unlock_times"] = times;
            report["shop_bought"] = stats->shopBought;
            report["boost_seconds"] = stats->boostSeconds;
            report["rich_visits"] = stats->richVisits;
            report["rich_gifts"] = stats->richGifts;
            report["rich_gift_money"] = stats->richGiftMoney;
        }
    }
}

}  // namespace fizz
