// The fizzwright command line: strict argument parsing, exit codes, and validate and simulate
// run over small game folders.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "apps/common/Arguments.h"
#include "apps/fizzwright/Commands.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::cli {
namespace {

using app::Arguments;
using app::ParseArguments;

// A command's two streams, read back as text.
class CapturedRun {
public:
    // std::tmpfile opens unnamed files for reading and writing that disappear when closed, so a
    // command writes to real FILE streams and leaves nothing behind.
    CapturedRun() : io_{std::tmpfile(), std::tmpfile()} {}
    ~CapturedRun() {
        std::fclose(io_.out);
        std::fclose(io_.err);
    }
    // The destructor closes both streams, so a copy would close each of them a second time.
    CapturedRun(const CapturedRun&) = delete;
    CapturedRun& operator=(const CapturedRun&) = delete;
    // The streams belong to this object: an Output taken from here is good only while the
    // CapturedRun lives.
    const Output& io() const { return io_; }
    std::string out() const { return Read(io_.out); }
    std::string err() const { return Read(io_.err); }

private:
    // Flushing first brings buffered output into the file, and rewinding makes every call start at
    // the beginning. That is why a test may ask for err() several times and get the whole text
    // each time.
    static std::string Read(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buf[4096];
        // fread returns the number of bytes it got and 0 at the end, and that count goes to
        // append, so a NUL byte in the output does not cut the text short.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        return text;
    }
    Output io_;
};

TEST(CommandLine, ArgumentsAreParsedStrictly) {
    // An option in values takes the argument after it as its value; one in flags stands alone. The
    // parser knows no other names.
    const std::set<std::string> values{"--scene", "--save"};
    const std::set<std::string> flags{"--fresh", "--json"};
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: parses
    };
    // The error must match exactly, not just be present. An option at the end of the line and one
    // followed by another option both count as lacking a value. A bare word and a single-dash
    // spelling are both unknown arguments, and a repeated option is refused instead of the last
    // one winning.
    const Case cases[] = {
        {{"--scene", "1", "--fresh", "--json"}, ""},
        {{}, ""},
        {{"--scene"}, "--scene needs a value"},
        {{"--save", "--fresh"}, "--save needs a value"},  // not a file named "--fresh"
        {{"--scene", "1", "--scene", "2"}, "--scene is given twice"},
        {{"--fresh", "--json", "--fresh"}, "--fresh is given twice"},
        {{"--scene", "1", "extra"}, "unknown argument \"extra\""},
        {{"-scene", "1"}, "unknown argument \"-scene\""},
    };
    for (const Case& c : cases) {
        Arguments a = ParseArguments(c.args, values, flags);
        EXPECT_EQ(a.error, c.error) << ::testing::PrintToString(c.args);
    }
    // One good line read back: a value option gives its text unconverted, and a flag that was
    // allowed but not given reads as absent.
    Arguments a = ParseArguments({"--scene", "3", "--json"}, values, flags);
    EXPECT_EQ(a.Value("--scene"), "3");
    EXPECT_TRUE(a.Has("--json"));
    EXPECT_FALSE(a.Has("--fresh"));
}

TEST(CommandLine, NumbersMustBeWholeAndInRange) {
    struct Case {
        std::string text;
        bool intOk, doubleOk;
    };
    // "1e3" equals 1000 but is refused as a whole number because of its notation, while the double
    // reader takes it. "-1" falls below the lower bound 0 of both readers. The twenty nines exceed
    // what a long long can hold and also the double limit of 1.0e7, so both refuse them.
    const Case cases[] = {
        {"5", true, true},    {"0", true, true},     {"-1", false, false},
        {"2.5", false, true}, {"1e3", false, true},  {"abc", false, false},
        {"", false, false},   {"nan", false, false}, {"99999999999999999999", false, false},
    };
    for (const Case& c : cases) {
        // ReadInt leaves its complaint in the error of the Arguments it was called on, so the
        // double is read from a second object and the error checked below can only come from the
        // whole-number read.
        Arguments a = ParseArguments({"--n", c.text}, {"--n"}, {});
        long long n = -7;
        EXPECT_EQ(a.ReadInt("--n", n, 0, 1000000), c.intOk) << c.text;
        Arguments b = ParseArguments({"--n", c.text}, {"--n"}, {});
        double d = -7;
        EXPECT_EQ(b.ReadDouble("--n", d, 0.0, 1.0e7), c.doubleOk) << c.text;
        if (!c.intOk) {
            // The message names the option and both bounds passed to ReadInt, so changing the
            // range in the call changes this text too.
            EXPECT_NE(a.error.find("--n takes a whole number from 0 to 1000000"), std::string::npos)
                << a.error;
        }
    }
}

// Misuse of the options gives exit code 2 with both the usage and a line that starts with the
// command's name, all on the error stream.
TEST(CommandLine, BadArgumentsPrintTheUsageAndExitWith2) {
    // In order: nothing at all, --seconds missing, a word for a number, a negative time, an
    // unknown option, a repeated flag, an empty game path, an unknown ads mode, and --ads without
    // its value. No game folder is prepared, so the refusal has to come from the arguments.
    const std::vector<std::vector<std::string>> simulate = {
        {},
        {"--scene", "1"},
        {"--scene", "one", "--seconds", "5"},
        {"--scene", "1", "--seconds", "-5"},
        {"--scene", "1", "--seconds", "5", "--speed", "2"},
        {"--scene", "1", "--seconds", "5", "--fresh", "--fresh"},
        {"--scene", "1", "--seconds", "5", "--game", ""},
        {"--scene", "1", "--seconds", "5", "--ads", "always"},
        {"--scene", "1", "--seconds", "5", "--ads"},
    };
    for (const auto& args : simulate) {
        CapturedRun c;
        EXPECT_EQ(Simulate(args, c.io()), 2) << ::testing::PrintToString(args);
        EXPECT_NE(c.err().find("usage:"), std::string::npos);
        EXPECT_NE(c.err().find("fizzwright simulate: "), std::string::npos);
    }
    // validate shares the form of the message but puts its own name in front.
    CapturedRun c;
    EXPECT_EQ(Validate({"--game"}, c.io()), 2);
    EXPECT_NE(c.err().find("fizzwright validate: --game needs a value"), std::string::npos) << c.err();
}

TEST(CommandLine, ValidateReportsEveryErrorOfABrokenGameAndExitsWith1) {
    fizz::testing::ContentFolder game;
    // One sound scene, one with two faults and one that is listed but not written. That makes the
    // 2 problems of scene 1 and the 3 in total expected below.
    game.Write("game.json", R"({"scenes": ["scenes/good.json", "scenes/bad.json", "scenes/missing.json"]})");
    game.Write("scenes/good.json",
               R"({"objects": [{"behaviours": [{"type": "Label", "fields": {"text": "ok"}}]}]})");
    // The faults sit in different objects, so both are reported only if the check carries on after
    // the first one.
    game.Write("scenes/bad.json", R"({"objects": [
        {"id": "a", "behaviours": [{"type": "Nope"}]},
        {"id": "b", "behaviours": [{"type": "Label", "fields": {"txt": "typo"}}]}]})");
    CapturedRun c;
    EXPECT_EQ(Validate({"--game", game.root()}, c.io()), 1);
    std::string out = c.out();
    // A problem line reads file, JSON pointer, reason, with a colon and a space between them. This
    // prefix covers the file part.
    const std::string bad = game.root() + "/scenes/bad.json: ";
    // Each line is searched for on its own, so their order in the output is not fixed by this
    // test.
    for (const std::string& line : {
             bad + "/objects/0/behaviours/0/type: unknown behaviour type \"Nope\"",
             bad + "/objects/1/behaviours/0/fields/txt: unknown field of Label",
             game.root() + "/scenes/missing.json: /: cannot be read (missing or not readable)",
             std::string("scene 0 (scenes/good.json): ok"),
             std::string("scene 1 (scenes/bad.json): 2 problem(s)"),
             std::string("validate: 3 scene(s), 3 problem(s)"),
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << out;
    }

    // The same game with the broken scenes fixed passes; --game also takes the game.json itself.
    game.Write("game.json", R"({"scenes": ["scenes/good.json"]})");
    // A second capture keeps the first run's problem lines out of this one's output.
    CapturedRun fixed;
    EXPECT_EQ(Validate({"--game", game.root() + "/game.json"}, fixed.io()), 0) << fixed.out();
}

TEST(CommandLine, ValidateChecksTheUnlockGraphAcrossTheScenes) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    // NEXT marks the spot straight after the prefKey value where further fields can be spliced in.
    // It has to be replaced before the text is valid JSON.
    const std::string scene = R"({"objects": [
        {"id": "h", "behaviours": [{"type": "UnlockerHandler", "fields": {"firstUnlocker": "@u"}}]},
        {"id": "u", "behaviours": [{"type": "BoxUnlocker", "fields": {"prefKey": "Same"NEXT}}]}]})";
    auto withNext = [&](const std::string& next) {
        // The 4 is the length of "NEXT". An empty next leaves prefKey as the only field, while a
        // text starting with a comma adds a second field.
        const size_t at = scene.find("NEXT");
        return scene.substr(0, at) + next + scene.substr(at + 4);
    };
    game.Write("scenes/a.json", withNext(""));
    // Both scenes now use the key "Same", and this one also points at an id that no object in it
    // has: two problems, both in b.json.
    game.Write("scenes/b.json", withNext(R"(, "toUnlockUnlockers": ["@gone"])"));
    CapturedRun c;
    EXPECT_EQ(Validate({"--game", game.root()}, c.io()), 1);
    const std::string out = c.out();
    const std::string b = game.root() + "/scenes/b.json: /objects/1/behaviours/0/fields/";
    // The clash is reported at the later scene, and the message points back to the unlocker that
    // had the key first.
    EXPECT_NE(out.find(b + "prefKey: the unlocker key \"Same\" is already used by the unlocker at " + game.root() +
                       "/scenes/a.json /objects/1/behaviours/0"), std::string::npos) << out;
    // The missing next unlocker is the loader's dangling reference, said once.
    const std::string next = b + "toUnlockUnlockers/0: ";
    EXPECT_NE(out.find(next + "dangling reference"), std::string::npos) << out;
    // The second search starts one character after the first hit, so finding nothing means the
    // prefix occurs exactly once.
    EXPECT_EQ(out.find(next, out.find(next) + 1), std::string::npos) << out;
    EXPECT_NE(out.find("validate: 2 scene(s), 2 problem(s)"), std::string::npos) << out;
}

// A game.json that is found but has an unusable scene list counts as a failed check, hence 1 and
// not the 2 of a wrong argument. The problem goes to the normal output, like those of the scenes.
TEST(CommandLine, ValidateOfAGameJsonThatDoesNotLoadExitsWith1) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": []})");
    CapturedRun c;
    EXPECT_EQ(Validate({"--game", game.root()}, c.io()), 1);
    EXPECT_NE(c.out().find("/scenes: must be a non-empty array of scene files"), std::string::npos)
        << c.out();
}

// FIZZ_SOURCE_DIR comes from the build and leads to the source tree, so an edit to the real
// content that validate objects to fails here.
TEST(CommandLine, TheGamesOwnContentValidates) {
    CapturedRun c;
    EXPECT_EQ(Validate({"--game", std::string(FIZZ_SOURCE_DIR) + "/content/game.json"}, c.io()), 0)
        << c.out();
}

TEST(CommandLine, SimulateEndsWithOneLineOfJson) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    game.Write("scenes/a.json", R"({"objects": []})");
    game.Write("scenes/b.json", R"({"objects": [{"behaviours": [{"type": "Label"}]}]})");
    CapturedRun c;
    // An assertion and not an expectation: after a failed run there would be no report to parse
    // below.
    ASSERT_EQ(Simulate({"--game", game.root(), "--scene", "1", "--seconds", "2", "--seed", "7", "--fresh",
                        "--json"},
                       c.io()),
              0)
        << c.out() << c.err();
    std::string out = c.out();
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), '\n');
    // Searching back from size - 2 skips the final newline. For "ab\ncd\n", of size 6, the search
    // from 4 finds the newline at 2 and the last line starts at 3. With no earlier newline rfind
    // gives npos, and adding 1 wraps to 0, which takes the whole text.
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    nlohmann::json report = nlohmann::json::parse(last);
    EXPECT_EQ(report["scene"], 1);
    EXPECT_EQ(report["seconds"], 2.0);
    // Two simulated seconds make 120 frames, a step of 1/60 s. The real time taken differs from
    // run to run, so wall_ms is only checked to be a number.
    EXPECT_EQ(report["frames"], 120);
    EXPECT_TRUE(report["wall_ms"].is_number());
    EXPECT_NE(out.find("Simulated scene 1 (scenes/b.json)"), std::string::npos) << out;

    // Scene 2 is a well-formed number, so it gets past the parser, but a list of two scenes ends
    // at index 1. It still counts as a wrong argument.
    CapturedRun notInList;
    EXPECT_EQ(Simulate({"--game", game.root(), "--scene", "2", "--seconds", "1", "--fresh"}, notInList.io()),
              2);
    EXPECT_NE(notInList.err().find("scene 2 is not in the scene list (0 to 1)"), std::string::npos)
        << notInList.err();
}

// The bot's rewarded ads and the pacing's interstitials, counted in the JSON line, per --ads mode.
TEST(CommandLine, SimulateCountsTheAdsOfEachBotMode) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/a.json"], "services": {"ads": {
        "sdkKey": "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "interstitialAdUnitId": "0123456789abcdef", "rewardedAdUnitId": "fedcba9876543210",
        "bannerAdUnitId": "00112233aabbccdd", "loadFailureRate": 0, "loadDelaySeconds": 1}}})");
    game.Write("scenes/a.json", R"({"objects": [
        {"behaviours": [{"type": "EventManager"}]},
        {"behaviours": [{"type": "MaxManager"}]},
        {"behaviours": [{"type": "AdvertisementManager"}, {"type": "InterRemoteConfig", "fields": {"interTimer": 200}}]}]})");
    struct Case {
        const char* mode;
        bool rewardedShown, granted;
    };
    // "skip" is what separates the two counters: the rewarded ad is shown but not watched to the
    // end, so nothing is granted.
    for (const Case& c : {Case{"none", false, false}, Case{"watch", true, true}, Case{"skip", true, false}}) {
        CapturedRun out;
        // 250 seconds reach past the first interstitial at 203 s (interTimer 200 plus 3) and stop
        // before another 200 s could pass, so a run without rewards shows exactly one.
        ASSERT_EQ(Simulate({"--game", game.root(), "--scene", "0", "--seconds", "250", "--fresh", "--json", "--ads",
                            c.mode},
                           out.io()),
                  0)
            << out.err();
        const std::string text = out.out();
        const nlohmann::json report = nlohmann::json::parse(text.substr(text.rfind('\n', text.size() - 2) + 1));
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(report["rewarded_shown"].get<int>() > 0, c.rewardedShown);
        EXPECT_EQ(report["rewards_granted"].get<int>() > 0, c.granted);
        // An event that did not occur may be absent from ad_events; the default 0 then compares
        // equal to a count of zero. AdComplete goes with granted rewards, and AdShow with
        // interstitials alone.
        EXPECT_EQ(report["ad_events"].value("AdComplete", 0), report["rewards_granted"].get<int>());
        EXPECT_EQ(report["ad_events"].value("AdShow", 0), report["interstitials_shown"].get<int>());
        // Without rewards in between the pacing asks at 200 s and shows 3 s later.
        if (!c.granted) {
            EXPECT_EQ(report["interstitials_shown"], 1);
        }
    }
}

TEST(CommandLine, FreshWithSaveRefusesToOverwriteAFile) {
    fizz::testing::ContentFolder game;
    // The content is no database at all: that the file exists is enough for the refusal.
    game.Write("store.sqlite", "keep me");
    CapturedRun c;
    EXPECT_EQ(Simulate({"--scene", "1", "--seconds", "1", "--fresh", "--save", game.root() + "/store.sqlite"},
                       c.io()),
              2);
    EXPECT_NE(c.err().find("--fresh with --save needs a FILE that does not exist yet"), std::string::npos)
        << c.err();
}

// An environment variable set for one scope, and put back as it was.
class ScopedEnvironment {
public:
    // The old value is copied into a string before the variable changes, since setenv may
    // invalidate the pointer from getenv. A null result leaves old_ empty, which keeps "not set"
    // apart from "set to nothing". Passing nullopt as value removes the variable.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // The environment belongs to the whole process, so without this the setting would leak into
    // every later test.
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, and the destructor needs it, so the name must outlive the object;
    // a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// A game of one empty scene, and beside it every kind of path a command line can be handed.
class PathFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Two scenes are listed so that the --scene 1 used throughout exists, and a failure can
        // only be about the path.
        game.Write("game/game.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
        game.Write("game/scenes/a.json", R"({"objects": []})");
        game.Write("game/scenes/b.json", R"({"objects": []})");
        game.Write("broken/game.json", R"({"scenes": []})");
        game.Write("store.sqlite", "");
        game.Write("plain", "not a folder");
        std::filesystem::create_directories(Path("empty"));
        std::filesystem::create_directories(Path("piped"));
        // Opening a pipe for reading blocks until somebody writes to it, so a command that opened
        // the path before checking its type would hang here.
        ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(Path("piped/game.json").c_str(), 0600), 0);
        // A link may be made before its target exists, so each can point at the other. Resolving
        // either one never ends, and the system gives up with an error.
        std::filesystem::create_symlink(Path("loop-b"), Path("loop-a"));
        std::filesystem::create_symlink(Path("loop-a"), Path("loop-b"));
    }
    std::string Path(const std::string& relative) const { return game.root() + "/" + relative; }

    fizz::testing::ContentFolder game;
};

// None of these may abort, hang or touch a file: each is one line naming the path and the
// reason, and exit code 2 for a wrong argument, 1 for a machine or game that fails.
TEST_F(PathFaults, EveryPathErrorIsOneLineAndAnExitCode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after --scene 1 --seconds 1
        int code;
        std::string says;
        std::optional<std::string> tmpdir = std::nullopt;  // TMPDIR for the run; nullopt: as it is
    };
    const std::string loop = Path("loop-a");
    // The rows with code 2 have an unusable path on the command line. Code 1 is left for the
    // game.json that was found but does not load, and for a bad TMPDIR. The TMPDIR rows name no
    // store, and such a run depends on the temporary folder. /dev/zero would supply bytes without
    // end if it were read.
    const Case cases[] = {
        {"--fresh --save on a loop of links",
         {"--fresh", "--save", loop, "--game", Path("game")},
         2,
         "--save " + loop + ": cannot be used (Too many levels of symbolic links)"},
        {"--save on a loop of links", {"--save", loop, "--game", Path("game")}, 2, "cannot be used"},
        {"--save a folder", {"--save", Path("empty"), "--game", Path("game")}, 2, "is a folder, not a file"},
        {"--save a pipe", {"--save", Path("pipe"), "--game", Path("game")}, 2, "is not a regular file"},
        {"--fresh --save an existing file",
         {"--fresh", "--save", Path("store.sqlite"), "--game", Path("game")},
         2,
         "--fresh with --save needs a FILE that does not exist yet"},
        {"--game a pipe",
         {"--game", Path("pipe")},
         2,
         "is neither a game.json file nor a folder holding one"},
        {"--game a folder whose game.json is a pipe",
         {"--game", Path("piped")},
         2,
         Path("piped/game.json") + ": is not a regular file"},
        {"--game a device", {"--game", "/dev/zero"}, 2, "--game /dev/zero: is neither a game.json file"},
        {"--game missing", {"--game", Path("nowhere")}, 2, "no such file or folder"},
        {"--game a folder without game.json", {"--game", Path("empty")}, 2, "the folder holds no game.json"},
        {"--game a loop of links", {"--game", loop}, 2, "cannot be used"},
        {"a game.json that does not load",
         {"--game", Path("broken")},
         1,
         "the game's configuration does not load"},
        {"TMPDIR missing",
         {"--game", Path("game")},
         1,
         "the temporary folder " + Path("nowhere") + " does not exist",
         Path("nowhere")},
        {"TMPDIR not a folder",
         {"--game", Path("game")},
         1,
         "the temporary folder " + Path("plain") + " is not a folder",
         Path("plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--scene", "1", "--seconds", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Made before TMPDIR changes, so the capture does not depend on the folder under test.
        CapturedRun out;
        {
            // The optional holds a setting only for rows that give one. Its block ends right after
            // the run, so TMPDIR is back before the checks and the next row.
            std::optional<ScopedEnvironment> tmpdir;
            if (c.tmpdir) tmpdir.emplace("TMPDIR", c.tmpdir);
            EXPECT_EQ(Simulate(args, out.io()), c.code);
        }
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the prefix.
        EXPECT_EQ(out.err().rfind("fizzwright simulate: ", 0), 0u) << out.err();
        EXPECT_NE(out.err().find(c.says), std::string::npos) << out.err();
        EXPECT_EQ(out.err().find("usage:"), std::string::npos) << "a path is not a misuse of the options";
    }
    EXPECT_EQ(std::filesystem::file_size(Path("store.sqlite")), 0u) << "never overwritten";

    // validate reads --game the same way.
    CapturedRun validate;
    EXPECT_EQ(Validate({"--game", Path("pipe")}, validate.io()), 2);
    EXPECT_NE(validate.err().find("fizzwright validate: --game " + Path("pipe") + ": is neither"),
              std::string::npos)
        << validate.err();
}

// A simulation never plays on the player's own store unless asked to, so a tool run cannot move
// a real restaurant on.
TEST_F(PathFaults, SimulatePlaysOnTheUsersStoreOnlyWhenAsked) {
    // Moves the user's data folder into the test's own, so that even the --user-save run below
    // stays away from the real store of whoever runs the tests.
    ScopedEnvironment dataHome("XDG_DATA_HOME", Path("data"));
    const std::string usersStore = Path("data/fizzwright/prefs.sqlite");
    // Both without a store option and with --fresh, the run must succeed and leave the user's
    // store uncreated.
    for (const std::vector<std::string>& store : {std::vector<std::string>{}, {"--fresh"}}) {
        std::vector<std::string> args = {"--scene", "1", "--seconds", "1", "--game", Path("game")};
        args.insert(args.end(), store.begin(), store.end());
        CapturedRun c;
        EXPECT_EQ(Simulate(args, c.io()), 0) << c.out() << c.err();
        EXPECT_FALSE(std::filesystem::exists(usersStore)) << ::testing::PrintToString(store);
    }
    // This has to come last: it creates the store whose absence the loop checks.
    CapturedRun user;
    EXPECT_EQ(Simulate({"--scene", "1", "--seconds", "1", "--game", Path("game"), "--user-save"}, user.io()),
              0)
        << user.out() << user.err();
    EXPECT_TRUE(std::filesystem::exists(usersStore));

    CapturedRun both;
    EXPECT_EQ(Simulate({"--scene", "1", "--seconds", "1", "--user-save", "--fresh"}, both.io()), 2);
    EXPECT_NE(both.err().find("--user-save and --fresh exclude each other"), std::string::npos) << both.err();
}

}  // namespace
}  // namespace fizz::cli
