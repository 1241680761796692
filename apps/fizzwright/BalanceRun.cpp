// One seed's balance run: the chosen bot plays from a fresh temporary store with the fixed step,
// and after every frame the run reads the scene's play journal, so nothing the game records is
// missed when the next scene swaps in. Each run owns its runtime, store and console, so several
// seeds can play at once on their own threads (the runtime's current instance is per thread).
#include "BalanceRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "AdBot.h"
#include "Autoplay.h"
#include "apps/fizzwright/bot/Offers.h"
#include "apps/fizzwright/bot/Thrifty.h"
#include "engine/core/Runtime.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/progression/GroundUnlocker.h"
#include "game/progression/SceneMapHandler.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz::balance {

namespace {

constexpr double kStep = 1.0 / 60.0;

// What cost money: an upgrade, a marker's unlock (a box or the opening panel is free) and
// whatever the shop sells.
bool IsPurchase(Runtime& runtime, const PlayStats::Event& e) {
    if (e.kind == "upgrade" || e.kind == "shop") return true;
    if (e.kind != "unlock") return false;
    const UnlockerHandler* handler = runtime.FindInstance<UnlockerHandler>();
    if (!handler) return false;
    for (const Ref<UnlockerBaseClass>& ref : handler->unlockers) {
        const auto* marker = dynamic_cast<const GroundUnlocker*>(ref.get());
        if (marker && marker->prefKey == e.id) return marker->price > 0;
    }
    return false;
}

std::string SceneName(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Follows the restaurant being played: its journal, samples, waits and end.
class RestaurantTracker {
public:
    // By index: the list grows when the next restaurant starts.
    RestaurantTracker(std::vector<RestaurantPlay>& plays, size_t index, Scene& scene)
        : plays_(plays), index_(index), scene_(&scene) {}

    Scene* scene() const { return scene_; }
    RestaurantPlay& play() { return plays_[index_]; }

    void AfterFrame(Runtime& runtime, double sinceStart, long long frame) {
        const double t = sinceStart - play().startSecond;
        const MoneyHandler* wallet = runtime.FindInstance<MoneyHandler>();
        const int64_t money = wallet ? wallet->Money() : 0;
        if (PlayStats* stats = scene_->FindService<PlayStats>()) {
            for (; read_ < stats->journal.size(); ++read_) {
                const PlayStats::Event& e = stats->journal[read_];
                const double at = std::max(0.0, e.second - runtimeStart_ - play().startSecond);
                play().events.push_back(PlayEvent{at, e.kind, e.id, e.money});
                if (e.kind == "finish" && !play().finished) play().finished = at;
                if (!IsPurchase(runtime, e)) continue;
                // Whatever was bought was affordable: a wait ends here even when the bot bought it
                // between two looks at the offers.
                if (waitFrom_) EndWait(at);
                if (!play().firstPurchase) play().firstPurchase = at;
                if (lastPurchase_) play().purchaseGaps.push_back(at - *lastPurchase_);
                lastPurchase_ = at;
            }
            paid_ = stats->paid;
        }
        if (t + 1e-9 >= nextSample_) {
            paidHistory_.push_back(paid_);
            // kSampleSeconds apart, so the minute before is 60 / kSampleSeconds samples back.
            const size_t back = static_cast<size_t>(60.0 / kSampleSeconds);
            const int64_t before = paidHistory_.size() > back ? paidHistory_[paidHistory_.size() - 1 - back] : 0;
            play().samples.push_back(Sample{t, money, static_cast<double>(paid_ - before)});
            nextSample_ += kSampleSeconds;
        }
        if (frame % kOfferCheckFrames == 0) CheckOffers(runtime, t, money);
    }

    // The time the runtime's clock showed when this seed's run began (the journal's stamps count
    // from the runtime's start, which is the same moment for a fresh run).
    void SetRuntimeStart(double s) { runtimeStart_ = s; }

    bool finished() { return play().finished.has_value(); }

private:
    void CheckOffers(Runtime& runtime, double t, int64_t money) {
        const std::vector<bot::Offer> offers = bot::CurrentOffers(runtime);
        const std::optional<int64_t> cheapest = bot::CheapestPrice(offers);
        const bool waiting = cheapest && *cheapest > money;
        if (waiting && !waitFrom_) waitFrom_ = t;
        if (!waiting && waitFrom_) EndWait(t);
        if (waiting) {
            if (t - *waitFrom_ > play().longestWait) {
                play().longestWait = t - *waitFrom_;
                play().longestWaitFrom = *waitFrom_;
            }
        }
        // Finished: the restaurant's map says so; a restaurant without one is finished when
        // nothing is left on offer for a while after the first purchase (before it the pads are
        // still hidden by the tutorial).
        if (const SceneMapHandler* map = runtime.FindInstance<SceneMapHandler>()) {
            if (map->hasEnded && !play().finished) {
                play().finished = t;
                play().events.push_back(PlayEvent{t, "finish", "", money});
            }
            return;
        }
        if (!offers.empty() || !play().firstPurchase) {
            emptyFrom_.reset();
        } else if (!emptyFrom_) {
            emptyFrom_ = t;
        } else if (!play().finished && t - *emptyFrom_ >= kFinishedAfterSeconds) {
            play().finished = *emptyFrom_;
            play().events.push_back(PlayEvent{*emptyFrom_, "finish", "", money});
        }
    }

    void EndWait(double t) {
        if (t - *waitFrom_ > play().longestWait) {
            play().longestWait = t - *waitFrom_;
            play().longestWaitFrom = *waitFrom_;
        }
        waitFrom_.reset();
    }

    std::vector<RestaurantPlay>& plays_;
    size_t index_;
    Scene* scene_;
    size_t read_ = 0;
    double runtimeStart_ = 0.0;
    double nextSample_ = 0.0;
    int64_t paid_ = 0;
    std::vector<int64_t> paidHistory_;
    std::optional<double> lastPurchase_, waitFrom_, emptyFrom_;
};

}  // namespace

std::optional<BotKind> ParseBot(const std::string& text) {
    if (text == "greedy") return BotKind::Greedy;
    if (text == "thrifty") return BotKind::Thrifty;
    if (text == "ads") return BotKind::Ads;
    return std::nullopt;
}

const char* BotName(BotKind bot) {
    switch (bot) {
        case BotKind::Greedy: return "greedy";
        case BotKind::Thrifty: return "thrifty";
        case BotKind::Ads: return "ads";
    }
    return "?";
}

std::optional<double> RestaurantPlay::IncomePerMinuteAt(double minute) const {
    const double t = minute * 60.0;
    if (samples.empty() || samples.back().second + 1e-9 < t) return std::nullopt;
    for (const Sample& s : samples)
        if (s.second + 1e-9 >= t) return s.incomePerMinute;
    return std::nullopt;
}

SeedPlay PlaySeed(const PlaySettings& settings, uint64_t seed, std::atomic<double>* progress,
                  std::shared_ptr<ConsoleSink> log) {
    SeedPlay result;
    result.seed = seed;
    app::RunSettings run;
    run.game = settings.game;
    run.store.kind = app::StoreChoice::Kind::Temporary;  // a fresh save of its own, gone at the end
    run.services = app::ServicesChoice::InMemory;
    run.seed = seed;
    run.manualClock = true;
    run.developerMode = true;
    run.scene = settings.firstScene;
    if (log) run.sinks.push_back(log);
    app::RunError error;
    std::unique_ptr<app::Run> session = app::Run::Open(run, error);
    if (!session) {
        result.error = error.message;
        result.exitCode = error.exitCode;
        return result;
    }
    Runtime& runtime = session->runtime();
    const int lastScene = runtime.sceneCount() - 1;
    const double runtimeStart = runtime.time().unscaledTime;

    Autoplay greedy;
    Thrifty thrifty;
    AdBot ads(settings.bot == BotKind::Ads ? AdBot::Mode::Watch : AdBot::Mode::None);
    std::optional<RestaurantTracker> tracker;

    const auto frames = static_cast<long long>(std::llround(settings.seconds / kStep));
    const auto start = std::chrono::steady_clock::now();
    long long f = 0;
    for (; f < frames; ++f) {
        session->Frame(kStep);
        if (settings.bot == BotKind::Thrifty) {
            thrifty.Frame(runtime);
        } else {
            greedy.Frame(runtime);
            ads.Frame(runtime);
        }
        const double t = static_cast<double>(f + 1) * kStep;
        Scene* scene = runtime.activeScene();
        if (scene && (!tracker || tracker->scene() != scene)) {
            if (tracker) {
                RestaurantPlay& previous = result.restaurants.back();
                previous.left = t - previous.startSecond;
                previous.events.push_back(PlayEvent{*previous.left, "leave", "", 0});
                tracker.reset();
            }
            // Only a scene with a wallet is a restaurant; the loading scene and the map are not.
            if (runtime.FindInstance<MoneyHandler>()) {
                RestaurantPlay& play = result.restaurants.emplace_back();
                play.name = SceneName(runtime.config().scenes[static_cast<size_t>(scene->buildIndex())]);
                play.startSecond = t - kStep;
                play.events.push_back(PlayEvent{0.0, "start", play.name, 0});
                tracker.emplace(result.restaurants, result.restaurants.size() - 1, *scene);
                tracker->SetRuntimeStart(runtimeStart);
            }
        }
        if (tracker) {
            tracker->AfterFrame(runtime, t, f);
            if (tracker->finished() && scene && scene->buildIndex() == lastScene) {
                ++f;
                break;  // the chain is done
            }
        }
        if (progress && f % 600 == 0) progress->store(t, std::memory_order_relaxed);
    }
    result.seconds = static_cast<double>(f) * kStep;
    if (progress) progress->store(settings.seconds, std::memory_order_relaxed);
    result.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    runtime.Shutdown();
    return result;
}

}  // namespace fizz::balance
