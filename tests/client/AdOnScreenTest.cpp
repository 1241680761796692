// A full-screen ad in the client, asked for as a developer asks for one (the K key of a scripted
// run): while it is up the game's clock and whoever walks stand still and its sounds are stopped;
// when it closes the game moves on at its old speed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/format.h>
#include <optional>

#include "apps/client/ClientSession.h"
#include "apps/client/render/Screenshot.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/Services.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/services/MaxManager.h"
#include "tests/client/OffScreenOptions.h"

namespace fizz::client {
namespace {

// The test steps a client session frame by frame and compares the game's time scale, clock, agent
// positions and audio sources before, during and after an interstitial. Environment variables set
// through the scoped guard configure the ads before the session opens, and return to their former
// state after it is destroyed. The two free functions sample the running scene, so the same
// question can be asked at each stage.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may overwrite or free the text getenv
        // points to. An unset variable leaves old_ empty, so the destructor removes it rather than
        // setting it to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<glm::vec3> AgentPositions(Runtime& runtime) {
    std::vector<glm::vec3> at;
    for (const NavMeshAgent* agent : runtime.activeScene()->FindObjectsOfType<NavMeshAgent>())
        at.push_back(agent->transform().position());
    return at;
}

bool AnySounding(Runtime& runtime) {
    for (const AudioSource* source : FindAllAudioSources(runtime))
        if (source->isPlaying()) return true;
    return false;
}

TEST(AdOnScreen, TheGameAndItsSoundsStandStillUntilTheAdCloses) {
    ScopedVariable key("FIZZ_AD_SDK_KEY", std::string(86, 'k'));
    // Zero failure rates take chance out of loading and showing, and the 3 s on screen leave room
    // for the checks under the ad.
    ScopedVariable sure("FIZZ_SERVICES", R"({"ads": {"loadFailureRate": 0, "displayFailureRate": 0, "loadDelaySeconds": 0.5, "interstitialShowSeconds": 3}})");
    const ClientOptions options = OffScreenOptions(1, glm::ivec2{270, 480}, 3);
    ClientSession session;
    app::RunError error;
    if (!session.Open(options, error)) GTEST_SKIP() << "the client cannot start here: " << error.message;
    Runtime& game = session.runtime();
    const LocalAdMediation* ads = Services::Of(game)->Local()->ads;
    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no frame. A failed step gives false at once.
    auto stepUntil = [&](int frames, auto done) {
        for (int i = 0; i < frames && !done(); ++i) {
            if (!session.Step()) return false;
        }
        return static_cast<bool>(done());
    };
    auto steps = [&](int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(session.Step());
    };
    auto shot = [&](const char* name) {
        if (const char* prefix = std::getenv("FIZZ_TEST_SHOT")) {
            const glm::ivec2 s = session.screen();
            // With the prefix "run", the picture taken under the ad is run-ad-up.png.
            WritePng(fmt::format("{}-ad-{}.png", prefix, name), s.x, s.y, session.Pixels());
        }
    };
    ASSERT_TRUE(stepUntil(600, [] { return MaxManager::Instance() && MaxManager::Instance()->IsInterstitialReady(); }));
    steps(120);  // customers on their way in
    shot("before");

    SoundEffectPlayer::Instance()->PlayClapSound();
    ASSERT_TRUE(AnySounding(game));
    InputScript script;
    std::vector<std::string> errors;
    // The event is set one frame past those already run, so it still lies ahead: after 500 frames
    // it reads "frame": 501. Doubled braces are fmt's escape for single ones.
    ASSERT_TRUE(InputScript::Parse(
        "test", fmt::format(R"({{"events": [{{"frame": {}, "key": "K"}}]}})", session.framesRun() + 1), 60.0,
        script, errors));
    session.SetScript(std::move(script));
    ASSERT_TRUE(stepUntil(400, [&] { return ads->OnScreen().has_value(); })) << "the K key shows an interstitial";
    EXPECT_EQ(game.time().timeScale(), 0.0f);
    EXPECT_FALSE(AnySounding(game)) << "the clap stops with the ad";
    const std::vector<glm::vec3> frozen = AgentPositions(game);  // none while the restaurant is closed
    const double frozenAt = game.time().time;
    // At 60 frames a second this is 1.5 s, half the ad's time.
    steps(90);
    ASSERT_TRUE(ads->OnScreen().has_value()) << "the interstitial holds the screen for 3 s";
    EXPECT_EQ(game.time().time, frozenAt) << "the game's clock stands under the ad";
    EXPECT_EQ(AgentPositions(game), frozen) << "nobody moves under the ad";
    shot("up");

    ASSERT_TRUE(stepUntil(600, [&] { return !ads->OnScreen().has_value(); }));
    steps(60);
    EXPECT_EQ(game.time().timeScale(), 1.0f);
    // The clock stood at frozenAt until the ad closed, so 60 steps of 1/60 s add about 1.0; the
    // tolerance allows some six frames around the closing.
    EXPECT_NEAR(game.time().time - frozenAt, 1.0, 0.1) << "the clock goes on at its old speed after the ad";
    SoundEffectPlayer::Instance()->PlayClapSound();
    EXPECT_TRUE(AnySounding(game)) << "sounds play again";
    shot("after");
}

}  // namespace
}  // namespace fizz::client
