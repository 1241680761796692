// The fizzwright command line: strict argument parsing, exit codes, and validate and simulate
// run over small game folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/fizzwright/Arguments.h"
#include "apps/fizzwright/Commands.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::cli {
namespace {

// A command's two streams, read back as text.
class Captured {
public:
    Captured() : io_{std::tmpfile(), std::tmpfile()} {}
    ~Captured() {
        std::fclose(io_.out);
        std::fclose(io_.err);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    const Output& io() const { return io_; }
    std::string out() const { return Read(io_.out); }
    std::string err() const { return Read(io_.err); }

private:
    static std::string Read(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        return text;
    }
    Output io_;
};

TEST(CommandLine, ArgumentsAreParsedStrictly) {
    const std::set<std::string> values{"--scene", "--save"};
    const std::set<std::string> flags{"--fresh", "--json"};
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: parses
    };
    const Case cases[] = {
        {{"--scene", "1", "--fresh", "--json"}, ""},
        {{}, ""},
        {{"--scene"}, "--scene needs a value"},
        {{"--save", "--fresh"}, "--save needs a value"},  // not a file named "--fresh"
        {{"--scene", "1", "--scene", "2"}, "--scene is given twice"},
        {{"--scene", "1", "extra"}, "unknown argument \"extra\""},
        {{"-scene", "1"}, "unknown argument \"-scene\""},
    };
    for (const Case& c : cases) {
        Arguments a = ParseArguments(c.args, values, flags);
        EXPECT_EQ(a.error, c.error) << ::testing::PrintToString(c.args);
    }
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
    const Case cases[] = {
        {"5", true, true},    {"0", true, true},     {"-1", false, false},
        {"2.5", false, true}, {"1e3", false, true},  {"abc", false, false},
        {"", false, false},   {"nan", false, false}, {"99999999999999999999", false, false},
    };
    for (const Case& c : cases) {
        Arguments a = ParseArguments({"--n", c.text}, {"--n"}, {});
        long long n = -7;
        EXPECT_EQ(a.ReadInt("--n", n, 0, 1000000), c.intOk) << c.text;
        Arguments b = ParseArguments({"--n", c.text}, {"--n"}, {});
        double d = -7;
        EXPECT_EQ(b.ReadDouble("--n", d, 0.0, 1.0e7), c.doubleOk) << c.text;
        if (!c.intOk) {
            EXPECT_NE(a.error.find("--n takes a whole number from 0 to 1000000"), std::string::npos)
                << a.error;
        }
    }
}

TEST(CommandLine, BadArgumentsPrintTheUsageAndExitWith2) {
    const std::vector<std::vector<std::string>> simulate = {
        {},
        {"--scene", "1"},
        {"--scene", "one", "--seconds", "5"},
        {"--scene", "1", "--seconds", "-5"},
        {"--scene", "1", "--seconds", "5", "--speed", "2"},
    };
    for (const auto& args : simulate) {
        Captured c;
        EXPECT_EQ(Simulate(args, c.io()), 2) << ::testing::PrintToString(args);
        EXPECT_NE(c.err().find("usage:"), std::string::npos);
        EXPECT_NE(c.err().find("fizzwright simulate: "), std::string::npos);
    }
    Captured c;
    EXPECT_EQ(Validate({"--game"}, c.io()), 2);
    EXPECT_NE(c.err().find("fizzwright validate: --game needs a value"), std::string::npos) << c.err();
}

TEST(CommandLine, ValidateReportsEveryErrorOfABrokenGameAndExitsWith1) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/good.json", "scenes/bad.json", "scenes/missing.json"]})");
    game.Write("scenes/good.json",
               R"({"objects": [{"behaviours": [{"type": "Label", "fields": {"text": "ok"}}]}]})");
    game.Write("scenes/bad.json", R"({"objects": [
        {"id": "a", "behaviours": [{"type": "Nope"}]},
        {"id": "b", "behaviours": [{"type": "Label", "fields": {"txt": "typo"}}]}]})");
    Captured c;
    EXPECT_EQ(Validate({"--game", game.root()}, c.io()), 1);
    std::string out = c.out();
    const std::string bad = game.root() + "/scenes/bad.json: ";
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
    Captured fixed;
    EXPECT_EQ(Validate({"--game", game.root() + "/game.json"}, fixed.io()), 0) << fixed.out();
}

TEST(CommandLine, ValidateOfAGameJsonThatDoesNotLoadExitsWith1) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": []})");
    Captured c;
    EXPECT_EQ(Validate({"--game", game.root()}, c.io()), 1);
    EXPECT_NE(c.out().find("/scenes: must be a non-empty array of scene files"), std::string::npos)
        << c.out();
}

TEST(CommandLine, TheGamesOwnContentValidates) {
    Captured c;
    EXPECT_EQ(Validate({"--game", std::string(FIZZ_SOURCE_DIR) + "/content/game.json"}, c.io()), 0)
        << c.out();
}

TEST(CommandLine, SimulateEndsWithOneLineOfJson) {
    fizz::testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    game.Write("scenes/a.json", R"({"objects": []})");
    game.Write("scenes/b.json", R"({"objects": [{"behaviours": [{"type": "Label"}]}]})");
    Captured c;
    ASSERT_EQ(Simulate({"--game", game.root(), "--scene", "1", "--seconds", "2", "--seed", "7", "--fresh",
                        "--json"},
                       c.io()),
              0)
        << c.out() << c.err();
    std::string out = c.out();
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), '\n');
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    nlohmann::json report = nlohmann::json::parse(last);
    EXPECT_EQ(report["scene"], 1);
    EXPECT_EQ(report["seconds"], 2.0);
    EXPECT_EQ(report["frames"], 120);
    EXPECT_TRUE(report["wall_ms"].is_number());
    EXPECT_NE(out.find("Simulated scene 1 (scenes/b.json)"), std::string::npos) << out;

    Captured notInList;
    EXPECT_EQ(Simulate({"--game", game.root(), "--scene", "2", "--seconds", "1", "--fresh"}, notInList.io()),
              2);
    EXPECT_NE(notInList.err().find("scene 2 is not in the scene list (0 to 1)"), std::string::npos)
        << notInList.err();
}

TEST(CommandLine, FreshWithSaveRefusesToOverwriteAFile) {
    fizz::testing::ContentFolder game;
    game.Write("store.sqlite", "keep me");
    Captured c;
    EXPECT_EQ(Simulate({"--scene", "1", "--seconds", "1", "--fresh", "--save", game.root() + "/store.sqlite"},
                       c.io()),
              2);
    EXPECT_NE(c.err().find("--fresh with --save needs a FILE that does not exist yet"), std::string::npos)
        << c.err();
}

}  // namespace
}  // namespace fizz::cli
