// One-run stores: each in a folder of its own that goes when the run ends, and that the next run
// removes when the first one was killed; a folder of a run still going is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/common/TemporaryStore.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz::app {
namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a folder of the test's own, so no other run's folders are looked at.
class TemporaryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        hadTmpdir_ = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", folder.root().c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpdir_)
            setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A store made by a child that is then killed, as a SIGKILL of a --fresh run leaves it.
    std::string KilledRunsFolder() {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            TemporaryStore store;
            std::string error;
            std::string made = store.Create(error) ? store.folder() : std::string();
            made += '\n';
            (void)!write(pipeFds[1], made.data(), made.size());
            pause();  // killed here, with no chance to clean up
            _exit(0);
        }
        close(pipeFds[1]);
        std::string made;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') made += c;
        close(pipeFds[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        return made;
    }

    fizz::testing::ContentFolder folder;

private:
    std::string oldTmpdir_;
    bool hadTmpdir_ = false;
};

TEST_F(TemporaryStoreTest, AStoreLivesInItsOwnFolderUntilTheRunEnds) {
    std::string made;
    {
        TemporaryStore store;
        std::string error;
        ASSERT_TRUE(store.Create(error)) << error;
        made = store.folder();
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(folder.root()));
        EXPECT_EQ(fs::path(store.path()).parent_path(), fs::path(made));
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << "nobody else's";
        std::ofstream(store.path()) << "values";
        std::ofstream(store.path() + "-wal") << "journal";
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(TemporaryStoreTest, TheNextRunSweepsAwayWhatAKilledRunLeft) {
    const std::string killed = KilledRunsFolder();
    ASSERT_FALSE(killed.empty());
    ASSERT_TRUE(fs::exists(killed)) << "a kill leaves the folder behind";

    TemporaryStore running;  // its folder must survive every sweep while it lives
    std::string error;
    ASSERT_TRUE(running.Create(error)) << error;  // creating sweeps
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running.folder()));

    // Things that only look like a store folder are never touched: another name, or a link to a folder.
    fs::create_directories(folder.root() + "/fizzwright-runs-not-ours");
    fs::create_directories(folder.root() + "/elsewhere/kept");
    fs::create_directory_symlink(folder.root() + "/elsewhere", folder.root() + "/fizzwright-run-link");
    EXPECT_EQ(TemporaryStore::SweepLeftovers(folder.root()), 0);
    EXPECT_TRUE(fs::exists(running.folder()));
    EXPECT_TRUE(fs::exists(folder.root() + "/fizzwright-runs-not-ours"));
    EXPECT_TRUE(fs::exists(folder.root() + "/elsewhere/kept"));
}

}  // namespace
}  // namespace fizz::app
