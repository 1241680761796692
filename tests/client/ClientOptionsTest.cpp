// The client's command line: the same strict options, store choices and exit codes as the
// command line's, and quiet start-up lines for a run on a store of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "apps/client/ClientApp.h"
#include "apps/client/ClientOptions.h"
#include "apps/common/RunSetup.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::client {
namespace {

using Kind = app::StoreChoice::Kind;

TEST(ClientOptions, StoreAndServicesFollowTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: parses
        Kind store = Kind::User;
        app::ServicesChoice services = app::ServicesChoice::UserData;
    };
    const Case cases[] = {
        {{}, "", Kind::User, app::ServicesChoice::UserData},  // the player's window
        {{"--frames", "3"}, "", Kind::Temporary, app::ServicesChoice::InMemory},
        {{"--screenshot", "x.png"}, "", Kind::Temporary, app::ServicesChoice::InMemory},
        {{"--fresh"}, "", Kind::Temporary, app::ServicesChoice::InMemory},
        {{"--frames", "3", "--user-save"}, "", Kind::User, app::ServicesChoice::UserData},
        {{"--save", "s.sqlite"}, "", Kind::File, app::ServicesChoice::UserData},
        {{"--save", "new.sqlite", "--fresh"}, "", Kind::File, app::ServicesChoice::InMemory},
        {{"--fresh", "--fresh"}, "--fresh is given twice"},
        {{"--scene", "1", "--scene", "1"}, "--scene is given twice"},
        {{"--fresh", "--user-save"}, "--user-save and --fresh exclude each other"},
        {{"--save", "s.sqlite", "--user-save"}, "--user-save and --save exclude each other"},
        {{"--game", ""}, "--game needs a path"},
        {{"--script", ""}, "--script needs a path"},
        {{"--frames", "3", "--frame-times", "f.csv"}, "", Kind::Temporary, app::ServicesChoice::InMemory},
        {{"--frame-times", "f.csv"}, "--frame-times needs --frames or --screenshot"},
        {{"--frames", "3", "--frame-times", ""}, "--frame-times needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ClientOptions options;
        std::string error;
        EXPECT_EQ(ParseClientOptions(c.args, options, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) continue;
        const app::RunSettings settings = RunSettingsFor(options);
        EXPECT_EQ(settings.store.kind, c.store);
        EXPECT_EQ(settings.services, c.services);
        EXPECT_EQ(settings.manualClock, options.headless());
    }
}

// An off-screen run has a user data folder it chooses not to write to: it says nothing about
// one missing. A scene not in the list is a wrong argument, exit code 2, as in simulate.
TEST(ClientOptions, AnOffScreenRunStartsQuietlyAndAnUnknownSceneIsAWrongArgument) {
    ClientOptions options;
    std::string error;
    ASSERT_TRUE(ParseClientOptions({"--frames", "1", "--game", FIZZ_SOURCE_DIR "/content"}, options, error))
        << error;
    app::RunSettings settings = RunSettingsFor(options);
    auto lines = std::make_shared<CaptureSink>();
    settings.sinks = {lines};
    app::RunError runError;
    auto run = app::Run::Open(settings, runError);
    ASSERT_NE(run, nullptr) << runError.message;
    EXPECT_FALSE(lines->Contains("no user data folder")) << "HOME is set";
    for (const std::string& line : lines->lines)
        EXPECT_EQ(line.find("services:"), 0u) << "only the services' one line: " << line;
    EXPECT_LE(lines->lines.size(), 1u);
    run.reset();

    settings.scene = 7;
    EXPECT_EQ(app::Run::Open(settings, runError), nullptr);
    EXPECT_EQ(runError.exitCode, app::kExitBadArguments);
    EXPECT_EQ(runError.message, "scene 7 is not in the scene list (0 to 3)");
}

// A script the client would read from a pipe, or a screenshot or frame times it would write into
// one or onto a folder, is refused before the window opens: exit code 2, not a hang or a failure at the end.
TEST(ClientOptions, ScriptAndScreenshotPathsAreCheckedFirst) {
    fizz::testing::ContentFolder folder;
    const std::string pipe = folder.root() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "1", "--script", pipe},
        {"--frames", "1", "--script", folder.root()},
        {"--frames", "1", "--script", folder.root() + "/missing.json"},
        {"--screenshot", pipe},
        {"--screenshot", folder.root()},
        {"--frames", "1", "--frame-times", pipe},
        {"--frames", "1", "--frame-times", folder.root()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ClientOptions options;
        std::string error;
        ASSERT_TRUE(ParseClientOptions(args, options, error)) << error;
        EXPECT_EQ(RunClient(options), app::kExitBadArguments);
    }
}

}  // namespace
}  // namespace fizz::client
