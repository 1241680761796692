// What happened in the running restaurant, counted for the simulator's report and the pacing
// reports: customers called and served, money paid by stations, upgrades bought, cleanings, ads,
// unlocks, shop offers, boosts and the rich visitor, and the journal of the player's milestones
// (purchases, unlocks) in the order they happened.
// Not saved: it counts one run of one scene.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace fizz {

class PlayStats final : public SceneService {
public:
    explicit PlayStats(Scene&) {}

    // The active scene's counters, or null without a running scene.
    static PlayStats* Current() {
        Runtime* rt = Runtime::Current();
        Scene* scene = rt ? rt->activeScene() : nullptr;
        return scene ? &scene->Service<PlayStats>() : nullptr;
    }

    int64_t customersCalled = 0;  // customers the stand called in
    int64_t passersBy = 0;        // people sent along the street
    int64_t served = 0;           // customers who paid at a table
    int64_t paid = 0;             // money paid by stations
    int64_t cleanings = 0;        // burger tables cleaned
    int64_t upgrades = 0;         // station upgrades bought
    std::map<std::string, int> levels;  // level per station kind, by its track's name
    int64_t interstitialsShown = 0;     // interstitials the mediation service displayed
    int64_t rewardedShown = 0;          // rewarded ads it displayed
    int64_t rewardsGranted = 0;         // rewards it granted
    std::map<std::string, int> adEvents;  // ad analytics events sent, by event name
    std::map<std::string, double> unlockTimes;  // seconds into the run at which each unlocker opened, by key
    int64_t shopBought = 0;                       // shop offers bought, with money or by ad
    std::map<std::string, double> boostSeconds;   // real seconds each timed boost ran, by its type
    int64_t richVisits = 0;                       // rich visitors who came
    int64_t richGifts = 0;                        // rich visitors' gifts credited
    int64_t richGiftMoney = 0;                    // the money those gifts credited

    // One milestone of play. The balance report reads the journal after every frame, so an entry
    // needs no more than what happened, when (real seconds since the runtime started, which for
    // a headless run is frames times the step, whatever the time scale) and the balance after it.
    struct Event {
        double second = 0.0;
        std::string kind;  // "upgrade", "unlock", ...
        std::string id;    // what was bought: a track and its new level, an unlocker's key
        int64_t money = 0;
    };
    std::vector<Event> journal;

    // Adds an entry to the active scene's journal, stamped with the time and the wallet's balance.
    // Nothing without a running scene.
    static void Record(const char* kind, std::string id);
};

}  // namespace fizz
