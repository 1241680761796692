// The wallet: load by truncation of the saved float, the one-time starting amount per scene
// across runs, the order of its announcements, its label and the developer's Space key.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/SavedValue.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// The recorder is created by the scene loader, which cannot hand it a log, so the current log is
// reached through this pointer. It is null outside a run, and lines written then are dropped.
std::vector<std::string>* moneyJournal = nullptr;

// Listens to every money event, as the panels, effects and sounds do.
class MoneyRecorder : public Behaviour {
public:
    void Changed() { Write("Changed"); }
    void Collected() { Write("Collected"); }
    void Spent() { Write("Spend"); }
    // Logs the object's file id and the amount, as in "WPos(label,1750)", or "none" when no
    // transform was given.
    void WithPos(Transform* tr, int64_t amount) {
        Write("WPos(" + (tr ? tr->gameObject().fileId : std::string("none")) + "," + std::to_string(amount) +
              ")");
    }

protected:
    void OnEnable() override {
        // The instance is used without a null check, so a scene with a recorder also needs the
        // bus. WalletScene lists it first.
        EventManager* bus = EventManager::Instance();
        bus->OnMoneyChanged.Subscribe(this, &MoneyRecorder::Changed);
        bus->OnMoneyCollected.Subscribe(this, &MoneyRecorder::Collected);
        bus->OnMoneySpend.Subscribe(this, &MoneyRecorder::Spent);
        bus->OnMoneyChangedWPos.Subscribe(this, &MoneyRecorder::WithPos);
    }

private:
    void Write(const std::string& line) {
        if (moneyJournal) moneyJournal->push_back(line);
    }
};

void RegisterMoneyTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<MoneyRecorder>("MoneyRecorder");
}

// The recorder comes after the wallet, yet it hears the starting amount being granted, so the
// wallet has to announce that only after the objects behind it have been enabled.
nlohmann::json WalletScene(int startingAmount) {
    return {{"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "label"}, {"behaviours", {{{"type", "Label"}}}}},
              {{"id", "wallet"},
               {"behaviours",
                {{{"type", "MoneyHandler"},
                  {"fields", {{"moneyTm", "@label"}, {"firstTimeMoneyAmount", startingAmount}}}}}}},
              {{"id", "recorder"}, {"behaviours", {{{"type", "MoneyRecorder"}}}}}}}};
}

// One run of the game on a shared store: a runtime with the wallet scene loaded as scene `number`.
struct GameRun {
    // The scene number selects the save keys: number 1 uses MoneyReal1 and FirstTimeMoney11,
    // number 3 uses MoneyReal3 and FirstTimeMoney13. Passing the same store to a second run plays
    // a restart of the game, and a new store plays a fresh install.
    GameRun(std::shared_ptr<PrefsStore> store, int number, std::vector<std::string>& log,
            int startingAmount = 500, bool developerMode = true) {
        // Set before the load, because the wallet already announces its balance while the scene
        // starts.
        moneyJournal = &log;
        RuntimeOptions options;
        options.prefs = std::move(store);
        options.developerMode = developerMode;
        options.registerTypes = RegisterMoneyTestTypes;
        rt = std::make_unique<Runtime>(options);
        // Attached before the load as well, since the messages about a damaged balance are written
        // while the wallet reads it.
        rt->console().AddSink(console);
        ok = rt->LoadSceneFromJson(WalletScene(startingAmount), "wallet.json", nullptr, number);
        wallet = MoneyHandler::Instance();
    }
    // Runs before the runtime member is destroyed, so events raised during teardown are not
    // logged. There is one journal for all runs: a newer run takes it over, and ending that run
    // silences any older one still alive.
    ~GameRun() { moneyJournal = nullptr; }
    const std::string& label() const {
        return test::Find<Label>(*rt, "label")->text;
    }
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    std::unique_ptr<Runtime> rt;
    // Borrowed from this run's scene and valid only as long as the run is.
    MoneyHandler* wallet = nullptr;
    // Fatal assertions cannot be used in a constructor, so the result of the load is kept for the
    // test to check.
    bool ok = false;
};

using Log = std::vector<std::string>;

TEST(Wallet, StartingAmountIsGivenOncePerScene) {
    auto store = std::make_shared<MemoryPrefsStore>();
    Log log;
    {
        // The inner scope ends this run before the next one begins, leaving only the store to
        // carry anything over.
        GameRun first(store, 1, log);
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(first.wallet->Money(), 500);
        // The first Changed announces the loaded balance of 0. The second, with Collected, is the
        // starting amount arriving as an ordinary collect.
        EXPECT_EQ(log, (Log{"Changed", "Changed", "Collected"}));
        EXPECT_EQ(first.label(), "500");
        EXPECT_EQ(store->GetInt("FirstTimeMoney11", 0), 1);
        EXPECT_EQ(store->GetFloat("MoneyReal1", -1.0f), 500.0f);
    }
    log.clear();
    {
        GameRun second(store, 1, log);
        EXPECT_EQ(second.wallet->Money(), 500);
        // The flag is already set, so the balance is only loaded and announced. A repeated grant
        // would add another Changed and Collected and bring the balance to 1000.
        EXPECT_EQ(log, (Log{"Changed"}));
        EXPECT_EQ(second.label(), "500");
    }
    log.clear();
    {
        // Another restaurant: its own balance and its own first-play flag.
        GameRun other(store, 2, log, 70);
        EXPECT_EQ(other.wallet->Money(), 70);
        EXPECT_EQ(store->GetFloat("MoneyReal2", -1.0f), 70.0f);
        EXPECT_EQ(store->GetFloat("MoneyReal1", -1.0f), 500.0f);
        EXPECT_TRUE(store->HasKey("FirstTimeMoney12"));
    }
}

TEST(Wallet, CollectsAndSpendsAnnounceInOrder) {
    Log log;
    GameRun run(std::make_shared<MemoryPrefsStore>(), 1, log);
    // Drops the announcements of the load and the starting amount.
    log.clear();
    Transform* where = &run.rt->activeScene()->FindByFileId("label")->transform();
    run.wallet->MoneyCollected(where, 1750);
    EXPECT_EQ(log, (Log{"Changed", "Collected", "WPos(label,1750)"}));
    // 500 + 1750 = 2250, which the label shortens to thousands with one decimal, rounded up.
    EXPECT_EQ(run.label(), "2.3K");
    log.clear();
    run.wallet->MoneyCollected(25);
    EXPECT_EQ(log, (Log{"Changed", "Collected"}));
    log.clear();
    // Nothing refuses a spend: the balance goes negative and the label shows it plainly.
    run.wallet->MoneySpend(3475);
    EXPECT_EQ(log, (Log{"Changed", "Spend"}));
    // 500 + 1750 + 25 = 2275, and 2275 - 3475 = -1200. The label abbreviates 2250 but writes this
    // negative amount out in full.
    EXPECT_EQ(run.wallet->Money(), -1200);
    EXPECT_EQ(run.label(), "-1200");
    EXPECT_EQ(run.rt->prefs().GetFloat("MoneyReal1", 0.0f), -1200.0f);
}

TEST(Wallet, BalanceComesBackThroughTheSavedFloat) {
    auto store = std::make_shared<MemoryPrefsStore>();
    Log log;
    {
        GameRun run(store, 1, log, 0);
        // 16777217 is 2^24 + 1, the first whole number a float cannot hold. It is saved as
        // 16777216, so the next run starts one lower.
        run.wallet->MoneyCollected(16777217);
    }
    GameRun again(store, 1, log, 0);
    EXPECT_EQ(again.wallet->Money(), 16777216);

    struct Case {
        float saved;
        int64_t balance;
    };
    // Fractions are cut toward zero, so -7.9 gives -7 and not -8. Values beyond the limit are
    // clamped on either side, and NaN reads as 0.
    const Case cases[] = {
        {2.9f, 2},
        {-7.9f, -7},
        {1.0e30f, kMoneyLimit},
        {-1.0e30f, -kMoneyLimit},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        auto s = std::make_shared<MemoryPrefsStore>();
        s->SetFloat("MoneyReal3", c.saved);
        // Marks the first play as done. Otherwise the starting 500 would be added to the balance
        // under test.
        s->SetInt("FirstTimeMoney13", 1);
        GameRun run(s, 3, log);
        EXPECT_EQ(run.wallet->Money(), c.balance) << c.saved;
    }
}

// A damaged or edited save: every value is read within the money limit, with one line saying so,
// and a balance saved under another type is read rather than reset.
TEST(Wallet, ASavedBalanceOutOfRangeOrOfAnotherTypeIsReadSanely) {
    struct Case {
        const char* name;
        // The type held here decides under which type the balance is written to the store, so
        // 123456 as an int32_t plays a save of the wrong type.
        PrefsValue saved;
        int64_t balance;
        const char* line;  // what the console says (empty: nothing)
    };
    // 9.2e18 would still fit in 64 bits, whose maximum is about 9.22e18, but it lies above the
    // money limit of 10^18. That row shows that the clamp uses the money limit and not the range
    // of the integer type.
    const Case cases[] = {
        {"a float beyond the 64-bit range", 3.0e19f, kMoneyLimit, "MoneyReal3 = 3e+19 is out of range; using 1000000000000000000"},
        {"just below the 64-bit limit", 9.2e18f, kMoneyLimit, "is out of range"},
        {"far below", -1.0e38f, -kMoneyLimit, "is out of range"},
        {"an ordinary float", 1500.75f, 1500, ""},
        {"an integer", int32_t{123456}, 123456, "MoneyReal3 was saved as an integer; read as 123456"},
        {"a negative integer", int32_t{-40}, -40, "saved as an integer"},
        {"a number as text", std::string("2500.5"), 2500, "saved as the text \"2500.5\"; read as 2500.5"},
        {"text beyond the limit", std::string("1e30"), kMoneyLimit, "is out of range"},
        {"text that is no number", std::string("lots"), 0, "not a number; it reads as 0"},
        {"not a number", std::nanf(""), 0, "is not a number; it reads as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<MemoryPrefsStore>();
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time for each held type. With a plain if, the string
            // setter would also have to compile for the numeric types.
            if constexpr (std::is_same_v<T, int32_t>) store->SetInt("MoneyReal3", v);
            else if constexpr (std::is_same_v<T, float>) store->SetFloat("MoneyReal3", v);
            else store->SetString("MoneyReal3", v);
        }, c.saved);
        store->SetInt("FirstTimeMoney13", 1);
        Log log;
        GameRun run(store, 3, log);
        EXPECT_EQ(run.wallet->Money(), c.balance);
        // A case without a line demands a completely empty console, so a healthy save must load
        // without a word.
        if (*c.line) EXPECT_TRUE(run.console->Contains(c.line)) << ::testing::PrintToString(run.console->lines);
        else EXPECT_TRUE(run.console->lines.empty()) << ::testing::PrintToString(run.console->lines);
    }
}

// With the balance at its limit, collects and spends of any size saturate: no overflow (a release
// build used to save a balance near -9.2e18 after one more collect).
TEST(Wallet, SumsSaturateAtTheMoneyLimit) {
    Log log;
    auto store = std::make_shared<MemoryPrefsStore>();
    store->SetFloat("MoneyReal1", 1.0e30f);
    store->SetInt("FirstTimeMoney11", 1);
    GameRun run(store, 1, log);
    Transform* where = &run.rt->activeScene()->FindByFileId("label")->transform();
    // The balance was loaded at the limit, 10^18, and adding the largest 64-bit value to it would
    // overflow a plain sum.
    run.wallet->MoneyCollected(where, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(run.wallet->Money(), kMoneyLimit);
    // Compared loosely because a float cannot hold 10^18 exactly; the nearest one is slightly
    // lower.
    EXPECT_GT(store->GetFloat("MoneyReal1", 0.0f), 9.9e17f);
    // Spending a negative amount would raise the balance, so it stays at the top. The smallest
    // 64-bit value has no positive counterpart, so simply negating it would overflow.
    run.wallet->MoneySpend(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(run.wallet->Money(), kMoneyLimit);
    // An amount cut to the limit takes the balance from the top only down to 0, so a second spend
    // is needed to reach the bottom.
    run.wallet->MoneySpend(std::numeric_limits<int64_t>::max());
    run.wallet->MoneySpend(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(run.wallet->Money(), -kMoneyLimit);
    run.wallet->MoneyCollected(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(run.wallet->Money(), -kMoneyLimit);
    // A plain sum would be -limit + limit + 5 = 5. The expected 0 means the amount itself is cut
    // to the limit before it is added.
    run.wallet->MoneyCollected(kMoneyLimit + 5);
    EXPECT_EQ(run.wallet->Money(), 0);
}

TEST(Wallet, SpaceKeyGrantsTheDebugAmountOnceAndOnlyInDeveloperMode) {
    // Each mode gets a store of its own, so both runs start from the same 500 and only the
    // developer flag differs.
    for (bool developerMode : {true, false}) {
        Log log;
        GameRun run(std::make_shared<MemoryPrefsStore>(), 1, log, 500, developerMode);
        const int64_t granted = developerMode ? 232242212 : 0;
        // The key is pressed once and never released, so the second frame below sees it held and
        // not newly pressed.
        run.rt->input().FeedKey(Key::Space, true);
        run.rt->Frame(1.0f / 60.0f);
        EXPECT_EQ(run.wallet->Money(), 500 + granted) << developerMode;
        EXPECT_EQ(run.label(), developerMode ? "232.2M" : "500");
        run.rt->Frame(1.0f / 60.0f);  // still held: no second grant
        EXPECT_EQ(run.wallet->Money(), 500 + granted);
        // The save is a float, and at this size floats are 16 apart: 232242712 is stored as
        // 232242720. The expected value is cast the same way so that both sides round alike.
        EXPECT_EQ(run.rt->prefs().GetFloat("MoneyReal1", 0.0f), static_cast<float>(500 + granted))
            << "the grant is saved at once";
    }
}

}  // namespace
}  // namespace fizz
