// fizzwright balance: the pacing file read strictly, the bounds checked per seed, and whole runs
// over a copy of the game's content: the report's files, the same figures whatever the number
// of threads, and a bound broken on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/fizzwright/BalanceBounds.h"
#include "apps/fizzwright/BalanceReport.h"
#include "apps/fizzwright/Commands.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::cli {
namespace {

namespace fs = std::filesystem;
using namespace balance;

// Flushes first so that buffered output is in the file, then reads from the start. Each call
// returns the whole text again, which lets a test ask for the same stream several times.
std::string ReadAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// Binary mode keeps the bytes as written, so two reports can be compared exactly. A file that
// can't be opened gives an empty string, which then fails the caller's search for text.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands in for the command's two output streams with temporary files and closes them at the end.
// Pass it by reference: a copy would close the same streams a second time.
struct Captured {
    Output io{std::tmpfile(), std::tmpfile()};
    ~Captured() {
        std::fclose(io.out);
        std::fclose(io.err);
    }
    std::string out() const { return ReadAll(io.out); }
    std::string err() const { return ReadAll(io.err); }
};

// Every text holds a single problem and must give a single error, made of the file's path, the
// JSON pointer and the reason. Text that doesn't parse has no pointer to give.
TEST(BalancePacing, EveryProblemOfThePacingFileIsALineAtItsPointer) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{", "is not valid JSON"},
        {"[]", ": /: must be an object"},
        {R"({"firstPurchaseSecond": 30})", "/firstPurchaseSecond: unknown key"},
        {R"({"longestWaitSeconds": -1})", "/longestWaitSeconds: must be a number of 0 or more"},
        {R"({"firstPurchaseSeconds": "30"})", "/firstPurchaseSeconds: must be a number of 0 or more"},
        {R"({"restaurants": []})", "/restaurants: must be an object of restaurants by scene name"},
        {R"({"restaurants": {"r1": 5}})", "/restaurants/r1: must be an object of bounds"},
        {R"({"restaurants": {"r1": {"finishMinute": {"max": 5}}}})", "/restaurants/r1/finishMinute: unknown bound"},
        {R"({"restaurants": {"r1": {"finishMinutes": {"min": 9, "max": 5}}}})", "/restaurants/r1/finishMinutes: min is above max"},
        {R"({"restaurants": {"r1": {"finishMinutes": {"max": 5, "avg": 2}}}})", "/restaurants/r1/finishMinutes/avg: unknown key"},
        {R"({"restaurants": {"r1": {"finishMinutes": 5}}})", "/restaurants/r1/finishMinutes: must be an object"},
    };
    for (const Case& c : cases) {
        fizz::testing::ContentFolder folder;
        folder.Write("pacing.json", c.text);
        PacingBounds bounds;
        std::vector<std::string> errors;
        EXPECT_FALSE(LoadPacing(folder.root() + "/pacing.json", bounds, errors)) << c.text;
        // Must be an ASSERT, since the next lines index errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].find(folder.root() + "/pacing.json: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.text << " -> " << errors[0];
    }
    // A missing file says so, and the game's own file loads.
    PacingBounds bounds;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadPacing("/nonexistent/pacing.json", bounds, errors));
    EXPECT_EQ(errors.size(), 1u);
    // Emptied so that a failure below reports this load's own error and not the missing file's.
    // The streamed errors[0] is evaluated only if the check fails, so the empty vector of a good
    // load is never indexed.
    errors.clear();
    EXPECT_TRUE(LoadPacing(FIZZ_SOURCE_DIR "/content/pacing.json", bounds, errors)) << errors[0];
}

// A seed's play with the figures the bounds look at.
SeedPlay Played(uint64_t seed, std::optional<double> first, double wait, std::optional<double> finished,
                double playedSeconds = 7200) {
    // Builds a play of the single restaurant r1. Times are in seconds, while finishMinutes is
    // judged in minutes: the default 7200 appears as 120.0 min in the messages, and a finish at 40
    // * 60 as 40 minutes.
    SeedPlay run;
    run.seed = seed;
    run.seconds = playedSeconds;
    RestaurantPlay& p = run.restaurants.emplace_back();
    p.name = "r1";
    p.firstPurchase = first;
    p.longestWait = wait;
    // Fixed for all plays, which is why the wait message expected below says "from 100.0 s on".
    p.longestWaitFrom = 100;
    p.finished = finished;
    p.samples.push_back(Sample{playedSeconds, 0, 0});
    return run;
}

TEST(BalancePacing, EachBrokenBoundIsNamedWithItsSeed) {
    PacingBounds bounds;
    bounds.firstPurchaseSeconds = 30;
    bounds.longestWaitSeconds = 300;
    // r1 sets no first purchase or wait of its own, so the file's 30 s and 300 s apply to it, and
    // it must finish within 20 to 60 minutes.
    RestaurantBounds r1{"r1", std::nullopt, std::nullopt, Range{20.0, 60.0}};
    RestaurantBounds r2{"r2", std::nullopt, std::nullopt, Range{std::nullopt, 90.0}};
    // r2 is left out for now, because Played never visits it and each case would gain a broken
    // line for it.
    bounds.restaurants = {r1};
    struct Case {
        SeedPlay run;
        std::vector<std::string> expected;  // each a part of one broken line, in order
    } cases[] = {
        {Played(1, 22, 120, 40 * 60), {}},
        {Played(2, 31, 120, 40 * 60), {"r1 firstPurchaseSeconds: the first purchase came after 31.0 s, over 30.0 s (seed 2)"}},
        {Played(3, std::nullopt, 0, std::nullopt), {"r1 firstPurchaseSeconds: nothing bought at all (seed 3)",
                                                    "r1 finishMinutes: not finished after 120.0 min of play (seed 3)"}},
        {Played(4, 22, 301, 40 * 60), {"r1 longestWaitSeconds: 301.0 s with nothing affordable from 100.0 s on, over 300.0 s (seed 4)"}},
        {Played(5, 22, 0, 19 * 60), {"r1 finishMinutes: finished after 19.0 min, under 20.0 min (seed 5)"}},
        {Played(6, 22, 0, 61 * 60), {"r1 finishMinutes: finished after 61.0 min, over 60.0 min (seed 6)"}},
    };
    // Each case misses a limit by one unit, such as 31 s against 30 or 19 min against 20, except
    // seed 1, which meets them all, and seed 3, which neither buys nor finishes and so breaks two
    // bounds at once.
    for (const Case& c : cases) {
        const std::vector<std::string> broken = CheckBounds(bounds, {c.run});
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(broken.size(), c.expected.size()) << "seed " << c.run.seed << ": " << (broken.empty() ? "" : broken[0]);
        for (size_t i = 0; i < broken.size(); ++i) EXPECT_EQ(broken[i], c.expected[i]);
    }
    // A restaurant's own bound wins over the file's; one never reached is broken.
    bounds.restaurants[0].firstPurchaseSeconds = 40;
    // 35 s is over the file's 30 but under r1's own 40, so nothing is broken.
    EXPECT_TRUE(CheckBounds(bounds, {Played(7, 35, 0, 30 * 60)}).empty());
    bounds.restaurants.push_back(r2);
    // Here 3600 s are played, so the message says 60.0 min. r2 is reported although its 90 minutes
    // have not passed yet, because the play never got there.
    const std::vector<std::string> broken = CheckBounds(bounds, {Played(8, 22, 0, 30 * 60, 3600)});
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0], "r2 finishMinutes: never reached in 60.0 min (seed 8)");
}

// Exit code 2 is for arguments; a broken bound or an unreadable pacing file gives 1, as the runs
// further down expect.
TEST(BalanceCommand, WrongArgumentsExitWith2) {
    fizz::testing::ContentFolder folder;
    // A regular file, so that the --out case names something that cannot serve as the report's
    // folder.
    folder.Write("file", "x");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bot", "lazy"}, {"--seeds", "0"}, {"--hours", "-1"}, {"--jobs", "x"}, {"--out", folder.root() + "/file"},
             {"--game", folder.root() + "/nothing"}, {"--what"}}) {
        Captured c;
        EXPECT_EQ(Balance(args, c.io), 2) << args[0];
        EXPECT_NE(c.err().find("fizzwright balance: "), std::string::npos) << c.err();
    }
}

// The game's content in a folder of its own, with pacing bounds that a few minutes of play can
// meet; each case changes its copy.
class BalanceRuns : public ::testing::Test {
protected:
    // The bounds are written after the copy, which would otherwise put the game's own pacing.json
    // over them.
    void SetUp() override {
        fs::copy(FIZZ_SOURCE_DIR "/content", game_.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        game_.Write("pacing.json", R"({"firstPurchaseSeconds": 15, "longestWaitSeconds": 120})");
        out_ = game_.root() + "/report";
    }

    // Adds the copied content and 0.05 hours, which is 180 s of play per seed. The member hides
    // the command of the same name, hence the cli:: on the call.
    int Balance(std::vector<std::string> args, Captured& c) {
        args.insert(args.end(), {"--game", game_.root(), "--hours", "0.05"});
        return cli::Balance(args, c.io);
    }

    // Multiplies the price of the ground marker with that key in the copy's first restaurant.
    void ScaleMarkerPrice(const std::string& key, int factor) {
        const fs::path p = fs::path(game_.root()) / "scenes" / "restaurant1.json";
        nlohmann::json doc = nlohmann::json::parse(ReadFile(p));
        int changed = 0;
        // Behaviours sit at any depth of the object tree.
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
            // The is_object test has to come first, because value() throws on anything but an
            // object.
            if (j.is_object() && j.value("type", "") == "GroundUnlocker" && j["fields"].value("prefKey", "") == key) {
                j["fields"]["price"] = j["fields"]["price"].get<int>() * factor;
                ++changed;
            }
            // Arrays and objects are both structured, and iterating an object visits its values,
            // so the walk reaches children, behaviours and fields alike.
            if (j.is_structured())
                for (nlohmann::json& child : j) walk(child);
        };
        walk(doc);
        // Exactly one match is required: with a renamed key the price would stay as it was, and
        // the test would no longer be about a dearer marker. The ASSERT leaves only this helper,
        // before the file is rewritten.
        ASSERT_EQ(changed, 1) << key;
        game_.Write("scenes/restaurant1.json", doc.dump(1));
    }

    fizz::testing::ContentFolder game_;
    std::string out_;
};

// The two runs differ only in --jobs and output folder, so any difference between their CSV files
// comes from the threading. Exit code 0 also means that both seeds kept within the bounds.
TEST_F(BalanceRuns, WritesTheReportAndTheSameRunsOnAnyNumberOfThreads) {
    Captured one, two;
    ASSERT_EQ(Balance({"--seeds", "2", "--jobs", "1", "--out", out_ + "-1"}, one), 0) << one.out() << one.err();
    ASSERT_EQ(Balance({"--seeds", "2", "--jobs", "2", "--out", out_ + "-2"}, two), 0) << two.out() << two.err();
    EXPECT_NE(one.out().find("Every pacing bound holds."), std::string::npos) << one.out();
    // A progress bar only on a terminal: these streams are files.
    EXPECT_EQ(one.err().find('\r'), std::string::npos);

    const std::string csv = ReadFile(out_ + "-1/runs.csv");
    EXPECT_EQ(csv, ReadFile(out_ + "-2/runs.csv"));
    // The header fixes the column order, and the first row after it must belong to seed 1.
    EXPECT_EQ(csv.rfind("seed,second,restaurant,kind,id,money\n1,", 0), 0u) << csv;
    EXPECT_NE(csv.find(",restaurant1,start,restaurant1,0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",restaurant1,upgrade,BurgerProcessor:2,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,"), std::string::npos) << "no row of seed 2";

    const std::string md = ReadFile(out_ + "-1/report.md");
    // Three minutes of play never reach the 60 minute mark, so that row has dashes for its figures
    // and 0/2 for the seeds that got there.
    for (const char* row : {"## restaurant1", "| first purchase | 0:", "| longest wait with nothing affordable |",
                            "| money per minute at 60 min | - | - | - | 0/2 |"})
        EXPECT_NE(md.find(row), std::string::npos) << row << "\n" << md;
    EXPECT_NE(ReadFile(out_ + "-1/report.html").find("<h2>restaurant1</h2>"), std::string::npos);
    // Plots are checked only if the command did not report gnuplot as missing, so the test also
    // passes on a machine without it. The size limit catches empty images.
    if (one.err().find("gnuplot is not installed") == std::string::npos) {
        for (const char* plot : {"money", "income", "waits"})
            EXPECT_GT(fs::file_size(out_ + "-1/restaurant1-" + std::string(plot) + ".png"), 1000u) << plot;
    }
}

// The doubled price delays the first purchase past the 15 s set in SetUp. The report is still
// written when a bound breaks, and names it just as the console does.
TEST_F(BalanceRuns, ADoubledPriceBreaksTheFirstPurchaseBound) {
    ScaleMarkerPrice("R1BurgerTable2", 2);  // the first thing the bot buys
    Captured c;
    EXPECT_EQ(Balance({"--seeds", "1", "--out", out_}, c), 1) << c.out() << c.err();
    EXPECT_NE(c.out().find("broken bound: restaurant1 firstPurchaseSeconds: the first purchase came after"),
              std::string::npos)
        << c.out();
    EXPECT_NE(ReadFile(out_ + "/report.md").find("- restaurant1 firstPurchaseSeconds:"), std::string::npos) << c.err();
}

// The text ends after a comma with its object still open. No runs.csv may exist afterwards, which
// shows that the command gave up before writing any results.
TEST_F(BalanceRuns, AMalformedPacingFileStopsBeforeAnyPlay) {
    game_.Write("pacing.json", R"({"firstPurchaseSeconds": 30,)");
    Captured c;
    EXPECT_EQ(Balance({"--seeds", "1", "--out", out_}, c), 1);
    EXPECT_NE(c.err().find(game_.root() + "/pacing.json: "), std::string::npos) << c.err();
    EXPECT_NE(c.err().find("the pacing bounds do not load"), std::string::npos) << c.err();
    EXPECT_FALSE(fs::exists(out_ + "/runs.csv"));
}

TEST_F(BalanceRuns, TheThriftyBotSavesAndStillBuys) {
    // Replaces the 15 s of SetUp and must come before the command, which reads the file when it
    // runs.
    game_.Write("pacing.json", R"({"firstPurchaseSeconds": 30, "longestWaitSeconds": 120})");  // it saves first
    Captured c;
    EXPECT_EQ(Balance({"--seeds", "1", "--bot", "thrifty", "--out", out_}, c), 0) << c.out() << c.err();
    EXPECT_NE(c.out().find("with the thrifty bot"), std::string::npos);
    EXPECT_NE(ReadFile(out_ + "/runs.csv").find(",upgrade,"), std::string::npos);
}

}  // namespace
}  // namespace fizz::cli
