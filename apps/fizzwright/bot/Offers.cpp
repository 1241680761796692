// The offers read from the scene's two registries (the enabled controllers, the unlockers), so no
// scan of the whole scene is needed. A level-up's revenue follows the track's own factors.
#include "apps/fizzwright/bot/Offers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/GroundUnlocker.h"
#include "game/progression/SceneMapHandler.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ManagerHolder.h"

namespace fizz::bot {

namespace {

// The index is held inside the list: with factors 1, 2, 4, a star count of 5 gives 4 and a
// negative one gives 1. The empty case must go first, as size() - 1 would wrap around.
double FactorAt(const std::vector<float>& factors, int32_t stars) {
    if (factors.empty()) return 1.0;
    const size_t i = std::min(static_cast<size_t>(std::max(stars, 0)), factors.size() - 1);
    return factors[i];
}

// The revenue after one more level, as UpgradeProcessable::Upgrade works it out.
double NextRevenue(const UpgradeProcessable& track) {
    // Rounded up after each factor, so the order matters: 11 at factor 1.5 becomes 17, and a row
    // multiplier of 1.5 then makes it 26.
    double revenue = std::ceil(track.revenueAmount * FactorAt(track.data->revenueMultiplierByStarCount, track.starCount));
    const int32_t next = track.Level + 1;
    for (const UpgradeSpesification& row : track.spesifications) {
        // A multiplier of 0 marks a row that leaves the revenue alone. Several rows for the same
        // level compound.
        if (row.LevelToGet == next && row.RevenueAmountMultiplier != 0.0f)
            revenue = std::ceil(row.RevenueAmountMultiplier * revenue);
    }
    return revenue;
}

}  // namespace

// Upgrades are gathered first because their average revenue prices the gain of the unlocks. The
// wallet is not consulted, so offers beyond its reach are listed too. The pointers in an offer do
// not keep their objects alive.
std::vector<Offer> CurrentOffers(Runtime& runtime) {
    std::vector<Offer> offers;
    if (!runtime.activeScene()) return offers;
    double revenueSum = 0.0;
    int tracks = 0;
    if (const ManagerHolder* registry = runtime.FindInstance<ManagerHolder>()) {
        for (const Ref<ButtonBaseClass>& ref : registry->currentProcessableUpgraders) {
            ButtonBaseClass* c = ref.get();
            const UpgradeProcessable* track = c ? c->processableData.get() : nullptr;
            if (!track || !track->data) continue;
            // Summed before the maxed test: a finished track makes no offer but still counts in
            // the average.
            revenueSum += track->revenueAmount;
            ++tracks;
            if (track->isMaxed()) continue;
            Offer offer;
            offer.kind = Offer::Kind::Upgrade;
            offer.price = c->GetPrice();
            offer.gain = std::max(0.0, NextRevenue(*track) - track->revenueAmount);
            offer.controller = c;
            offers.push_back(offer);
        }
    }
    // Tracks earning 10 and 30 give an unlock a gain of 20. With no track to average, 1 stands in,
    // so the unlock still counts for something.
    const double unlockGain = tracks > 0 ? revenueSum / tracks : 1.0;
    if (const UnlockerHandler* handler = runtime.FindInstance<UnlockerHandler>()) {
        for (const Ref<UnlockerBaseClass>& ref : handler->unlockers) {
            UnlockerBaseClass* u = ref.get();
            if (!u || !u->gameObject().activeInHierarchy() || u->State() != UnlockerBaseClass::kOffered) continue;
            Offer offer;
            offer.kind = Offer::Kind::Unlock;
            offer.gain = unlockGain;
            offer.unlocker = &u->gameObject();
            // A box and an opening panel cost nothing; a ground marker its price.
            if (const auto* marker = dynamic_cast<const GroundUnlocker*>(u)) offer.price = marker->price;
            offers.push_back(offer);
        }
    }
    if (const SceneMapHandler* map = runtime.FindInstance<SceneMapHandler>()) {
        // Once the move is under way it is no longer offered. The gain keeps its default of 0.
        if (map->hasEnded && map->HasNextScene() && !map->IsMovingOn()) {
            Offer offer;
            offer.kind = Offer::Kind::MoveOn;
            offer.price = map->price;
            offers.push_back(offer);
        }
    }
    return offers;
}

// The optional tells a free offer, price 0, from an empty list. The move-on price competes as
// well, so the result may be a sum to reach and not one to spend.
std::optional<int64_t> CheapestPrice(const std::vector<Offer>& offers) {
    std::optional<int64_t> cheapest;
    for (const Offer& o : offers)
        if (!cheapest || o.price < *cheapest) cheapest = o.price;
    return cheapest;
}

}  // namespace fizz::bot
