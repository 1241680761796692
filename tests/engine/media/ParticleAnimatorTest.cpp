// Particle effects run for their duration on scaled time; animation controllers keep named
// flags, the state playing and its time.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/media/Animator.h"
#include "engine/media/ParticleEffect.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

void RunFrames(Runtime& rt, int frames) {
    for (int i = 0; i < frames; ++i) rt.Frame(test::kFrameStep);
}

TEST(ParticleEffect, PlaysForItsDurationOnScaledTime) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "particles"));
    GameObject& o = rt.activeScene()->CreateObject("coin burst");
    o.transform().SetPosition({1, 2, 3});
    auto* burst = o.AddComponent<ParticleEffect>();
    burst->duration = 0.5f;
    EXPECT_FALSE(burst->isPlaying());

    burst->Play();
    rt.time().SetTimeScale(0.0f);  // an ad holds it where it is
    RunFrames(rt, 120);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FLOAT_EQ(burst->progress(), 0.0f);
    rt.time().SetTimeScale(1.0f);
    RunFrames(rt, 15);
    EXPECT_NEAR(burst->progress(), 0.5f, 1e-4f);
    EXPECT_EQ(burst->position(), glm::vec3(1, 2, 3));
    RunFrames(rt, 16);
    EXPECT_FALSE(burst->isPlaying());

    burst->loop = true;
    burst->Play();
    RunFrames(rt, 100);
    EXPECT_TRUE(burst->isPlaying());
    burst->Stop();
    EXPECT_FALSE(burst->isPlaying());

    burst->Play();
    o.SetActive(false);
    EXPECT_FALSE(burst->isPlaying());
    burst->Play();  // an inactive effect does not start
    EXPECT_FALSE(burst->isPlaying());
}

TEST(Animator, FlagsStatesAndSpeed) {
    Runtime rt;
    auto capture = std::make_shared<CaptureSink>();
    rt.console().AddSink(capture);
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects",
                                       {{{"id", "customer"},
                                         {"behaviours",
                                          {{{"type", "Animator"},
                                            {"fields",
                                             {{"defaultState", "Idle"},
                                              {"parameters", {"isRunning", "isCarrying", "isEating"}},
                                              {"states", {"Idle", "Cash"}}}}}}}},
                                        {{"id", "free"}, {"behaviours", {{{"type", "Animator"}}}}}}}},
                                     "anim"));
    auto* anim = rt.activeScene()->FindByFileId("customer")->GetComponent<Animator>();
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_FALSE(anim->GetBool("isRunning"));
    anim->SetBool("isRunning", true);
    anim->SetBool("isEating", true);
    anim->SetBool("isEating", false);
    EXPECT_TRUE(anim->GetBool("isRunning"));
    EXPECT_FALSE(anim->GetBool("isEating"));

    anim->SetBool("isRuning", true);  // misspelt: refused and reported
    EXPECT_FALSE(anim->GetBool("isRuning"));
    EXPECT_TRUE(capture->Contains("no flag \"isRuning\""));
    anim->Play("Jump");
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(capture->Contains("no state \"Jump\""));

    anim->Play("Cash");
    RunFrames(rt, 30);
    EXPECT_TRUE(anim->IsInState("Cash"));
    EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-4f);
    anim->speed = 0.0f;  // holds the pose where it is
    RunFrames(rt, 30);
    EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-4f);
    anim->speed = 2.0f;
    anim->Play("Cash");  // from its start again
    RunFrames(rt, 15);
    EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-4f);

    // Without lists any name is taken.
    auto* free = rt.activeScene()->FindByFileId("free")->GetComponent<Animator>();
    free->SetBool("isSitting", true);
    free->Play("Money");
    EXPECT_TRUE(free->GetBool("isSitting"));
    EXPECT_EQ(free->currentState(), "Money");
}

// A flag set in its place lands where setting it by name would, on whichever animator it is given:
// one knowing its flags in another order, one that takes any name (added on the first set), and
// one that refuses it (reported at every set, as by name).
TEST(Animator, AFlagSetInItsPlaceLandsWhereItsNameWould) {
    Runtime rt;
    auto capture = std::make_shared<CaptureSink>();
    rt.console().AddSink(capture);
    auto animator = [](const char* id, nlohmann::json parameters) {
        nlohmann::json fields = nlohmann::json::object();
        if (!parameters.is_null()) fields["parameters"] = std::move(parameters);
        return nlohmann::json{{"id", id}, {"behaviours", {{{"type", "Animator"}, {"fields", fields}}}}};
    };
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects",
                                       {animator("bodyA", {"isRunning", "isCarrying"}),
                                        animator("bodyB", {"isCarrying", "isSitting", "isRunning"}),
                                        animator("free", nullptr), animator("strict", {"isEating"})}}},
                                     "anim"));
    auto body = [&](const char* id) { return rt.activeScene()->FindByFileId(id)->GetComponent<Animator>(); };
    AnimatorFlag running;
    // Switching bodies and back, as a customer does on each visit.
    for (const char* id : {"bodyA", "bodyB", "bodyA", "free", "free", "bodyB"}) {
        SCOPED_TRACE(id);
        Animator* a = body(id);
        for (bool value : {true, false, true}) {
            running.Set(*a, "isRunning", value);
            EXPECT_EQ(a->GetBool("isRunning"), value);
        }
        EXPECT_FALSE(a->GetBool("isCarrying"));
        EXPECT_FALSE(a->GetBool("isSitting"));
    }
    EXPECT_EQ(body("free")->flags().size(), 1u);

    running.Set(*body("strict"), "isRunning", true);
    running.Set(*body("strict"), "isRunning", true);
    EXPECT_FALSE(body("strict")->GetBool("isRunning"));
    EXPECT_EQ(std::count_if(capture->lines.begin(), capture->lines.end(),
                            [](const std::string& l) { return l.find("no flag \"isRunning\"") != std::string::npos; }),
              2);
}

// A flag set in its place skips the write when it already holds the value; whatever else set it
// in between (by name, or through its place from another caller) must not be missed, also past
// the flags whose values are kept twice.
TEST(Animator, AFlagSetInItsPlaceSeesWhatOthersSetInBetween) {
    Runtime rt;
    nlohmann::json names = nlohmann::json::array();
    for (int i = 0; i < 70; ++i) names.push_back(fmt::format("flag{}", i));
    ASSERT_TRUE(rt.LoadSceneFromJson(
        {{"objects", {{{"id", "body"}, {"behaviours", {{{"type", "Animator"}, {"fields", {{"parameters", names}}}}}}}}}},
        "anim"));
    Animator* a = rt.activeScene()->FindByFileId("body")->GetComponent<Animator>();
    for (const char* name : {"flag3", "flag63", "flag64", "flag69"}) {
        SCOPED_TRACE(name);
        AnimatorFlag mine;
        AnimatorFlag theirs;
        const size_t index = a->FlagIndex(name);
        struct Step {
            const char* who;  // "mine", "theirs" (another place-setter) or "name"
            bool value;
        };
        for (Step step : {Step{"mine", true}, Step{"name", false}, Step{"mine", true}, Step{"mine", true},
                          Step{"theirs", false}, Step{"mine", true}, Step{"name", true}, Step{"mine", false},
                          Step{"mine", false}}) {
            if (std::string(step.who) == "mine") mine.Set(*a, name, step.value);
            else if (std::string(step.who) == "theirs") theirs.Set(*a, name, step.value);
            else a->SetBool(name, step.value);
            EXPECT_EQ(a->GetBool(name), step.value) << step.who;
            EXPECT_EQ(a->flags()[index].second, step.value) << step.who;
        }
        for (const auto& f : a->flags()) {
            if (f.first != name) {
                EXPECT_FALSE(f.second) << f.first;
            }
        }
    }
}

}  // namespace
}  // namespace fizz
