// Single-instance accessors: the running runtime's active scene's one manager, then the kept
// objects; nothing of a runtime that is gone; a miss that stays a miss until one may have come.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

class Manager : public Behaviour {
public:
    static Manager* Instance() { return SingleInstance<Manager>(); }
    std::string label;
};

RuntimeOptions Options() {
    RuntimeOptions o;
    o.registerTypes = [](TypeRegistry& r) {
        r.Behaviour<Manager>("Manager").Field("label", &Manager::label);
    };
    return o;
}

nlohmann::json SceneWith(const std::string& label, bool keep = false) {
    return {{"objects",
             {{{"name", label},
               {"keep", keep},
               {"behaviours", {{{"type", "Manager"}, {"fields", {{"label", label}}}}}}}}}};
}

TEST(SingleInstance, FindsTheActiveScenesInstanceAndFollowsSceneChanges) {
    Runtime rt(Options());
    EXPECT_EQ(Manager::Instance(), nullptr);
    ASSERT_TRUE(rt.LoadSceneFromJson(SceneWith("first"), "first"));
    ASSERT_NE(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::Instance()->label, "first");
    ASSERT_TRUE(rt.LoadSceneFromJson(SceneWith("second"), "second"));
    EXPECT_EQ(Manager::Instance()->label, "second");

    // An inactive manager is not found; one kept across loads is, when the scene has none.
    Manager::Instance()->gameObject().SetActive(false);
    EXPECT_EQ(Manager::Instance(), nullptr);
    ASSERT_TRUE(rt.LoadSceneFromJson(SceneWith("kept", true), "third"));
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "empty"));
    ASSERT_NE(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::Instance()->label, "kept");
}

TEST(SingleInstance, AFreshRuntimeSeesNothingOfThePreviousOne) {
    {
        Runtime first(Options());
        ASSERT_TRUE(first.LoadSceneFromJson(SceneWith("old", true), "old"));
        ASSERT_NE(Manager::Instance(), nullptr);
    }
    EXPECT_EQ(Runtime::Current(), nullptr);
    Runtime second(Options());
    EXPECT_EQ(Runtime::Current(), &second);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

// A fixture that replaces its runtime builds the new one before the old one goes: the current
// runtime must never be one that was destroyed.
TEST(SingleInstance, RuntimesDestroyedOutOfOrderLeaveNoDanglingCurrent) {
    auto rt = std::make_unique<Runtime>(Options());
    Runtime* older = rt.get();
    rt = std::make_unique<Runtime>(Options());
    EXPECT_EQ(Runtime::Current(), rt.get());
    EXPECT_NE(Runtime::Current(), older);
    rt.reset();
    EXPECT_EQ(Runtime::Current(), nullptr);

    auto a = std::make_unique<Runtime>(Options());
    auto b = std::make_unique<Runtime>(Options());
    ASSERT_TRUE(a->LoadSceneFromJson(SceneWith("a"), "a"));
    ASSERT_TRUE(b->LoadSceneFromJson(SceneWith("b"), "b"));
    EXPECT_EQ(Manager::Instance()->label, "b");
    b.reset();
    EXPECT_EQ(Runtime::Current(), a.get());
    EXPECT_EQ(Manager::Instance()->label, "a");
}

// A miss is remembered, so each case first asks while nothing is there and then makes a manager
// come in one of the ways an object can: the very next look-up must find it.
TEST(SingleInstance, AManagerThatComesAfterAMissIsFoundAtOnce) {
    struct Case {
        const char* how;
        std::function<void(Scene&)> bring;
    };
    const auto byName = [](Scene& s, const char* name) { return s.FindByName(name); };
    const std::vector<Case> cases = {
        {"its object switched on", [&](Scene& s) { byName(s, "sleeping")->SetActive(true); }},
        {"its parent switched on", [&](Scene& s) { byName(s, "off")->SetActive(true); }},
        {"moved out from under a parent that is off",
         [&](Scene& s) { byName(s, "deep")->transform().SetParent(nullptr); }},
        {"added to an active object", [&](Scene& s) { byName(s, "plain")->AddComponent<Manager>()->label = "found"; }},
        {"on a new object", [&](Scene& s) { s.CreateObject("new").AddComponent<Manager>()->label = "found"; }},
        {"in a template copy", [&](Scene& s) { s.runtime().Instantiate(*s.FindTemplate("T")); }},
        {"kept, then switched on",
         [&](Scene& s) {
             GameObject* sleeping = byName(s, "sleeping");
             sleeping->KeepAcrossLoads();
             sleeping->SetActive(true);
         }},
    };
    const nlohmann::json manager = {{"type", "Manager"}, {"fields", {{"label", "found"}}}};
    const nlohmann::json scene = {
        {"templates", {{"T", {{"name", "T"}, {"behaviours", {manager}}}}}},
        {"objects",
         {{{"name", "plain"}},
          {{"name", "sleeping"}, {"active", false}, {"behaviours", {manager}}},
          {{"name", "off"},
           {"active", false},
           {"children", {{{"name", "deep"}, {"behaviours", {manager}}}}}}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Runtime rt(Options());
        ASSERT_TRUE(rt.LoadSceneFromJson(scene, "late"));
        rt.Frame(1.0f / 60.0f);
        EXPECT_EQ(Manager::Instance(), nullptr);
        EXPECT_EQ(Manager::Instance(), nullptr);  // the remembered miss
        c.bring(*rt.activeScene());
        Manager* found = Manager::Instance();
        if (!found) {
            ADD_FAILURE() << "not found";
            continue;
        }
        EXPECT_EQ(found->label, "found");
        // And gone again: switched off, the miss is a miss.
        Manager::Instance()->gameObject().SetActive(false);
        EXPECT_EQ(Manager::Instance(), nullptr);
    }
}

}  // namespace
}  // namespace fizz
