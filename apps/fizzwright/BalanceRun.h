// fizzwright balance: one seed's play through the chain, from a fresh save, as a journal of what
// was bought when, the money over time and the waits with nothing affordable, per restaurant.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/RunSetup.h"

namespace fizz::balance {

enum class BotKind { Greedy, Thrifty, Ads };
// "greedy", "thrifty", "ads"; nothing for anything else.
std::optional<BotKind> ParseBot(const std::string& text);
const char* BotName(BotKind bot);

struct PlaySettings {
    std::string game;  // --game PATH, as the run set-up takes it
    BotKind bot = BotKind::Greedy;
    double seconds = 0.0;  // game time at most; the run ends sooner once the last restaurant is finished
    int firstScene = 1;
};

// One row of runs.csv. Seconds count from the start of the seed's run.
struct PlayEvent {
    double second = 0.0;
    std::string kind;  // the journal's kinds ("upgrade", "unlock", ...), and "start", "finish", "leave"
    std::string id;
    int64_t money = 0;
};

// Taken every kSampleSeconds of a restaurant's play.
struct Sample {
    double second = 0.0;        // since the restaurant started
    int64_t money = 0;          // the wallet's balance
    double incomePerMinute = 0;  // paid by its stations in the minute before (less at the start)
};

struct RestaurantPlay {
    std::string name;  // the scene file's name without folder and extension ("restaurant1")
    double startSecond = 0.0;  // when it started, since the start of the run
    std::vector<PlayEvent> events;  // seconds since the restaurant started
    std::vector<Sample> samples;
    std::optional<double> firstPurchase;  // since the restaurant started
    std::optional<double> finished;       // nothing left to buy
    std::optional<double> left;           // the next scene took over
    // The longest stretch with something on offer but nothing affordable, and when it began.
    double longestWait = 0.0;
    double longestWaitFrom = 0.0;
    std::vector<double> purchaseGaps;  // seconds between one purchase and the next

    // The income in the minute before `minute` minutes of play, or nothing when the restaurant was
    // not played that long.
    std::optional<double> IncomePerMinuteAt(double minute) const;
};

struct SeedPlay {
    uint64_t seed = 0;
    double seconds = 0.0;  // game time played
    double wallMs = 0.0;
    std::vector<RestaurantPlay> restaurants;  // in the order played
    std::string error;  // the run could not start (the set-up's line); nothing was played
    int exitCode = 0;
};

constexpr double kSampleSeconds = 5.0;
// How often the offers are looked at for the waits with nothing affordable (half a second).
constexpr int kOfferCheckFrames = 30;
// Nothing on offer this long (after a first purchase) is a finished restaurant: a pad hidden
// for a moment between two purchases is not.
constexpr double kFinishedAfterSeconds = 5.0;

// Plays one seed. `progress` (if given) follows the game seconds done, for a progress bar; `log`
// receives the game's console lines.
SeedPlay PlaySeed(const PlaySettings& settings, uint64_t seed, std::atomic<double>* progress,
                  std::shared_ptr<ConsoleSink> log);

}  // namespace fizz::balance
