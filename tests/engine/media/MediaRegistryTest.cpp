// The registry of what the client draws and plays: it holds exactly the enabled model renderers,
// effects, canvases and sources, through activation, disabling, destroys, kept objects, copies
// of templates and scene changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/media/MediaRegistry.h"
#include "engine/media/ModelRenderer.h"
#include "engine/media/ParticleEffect.h"
#include "engine/widgets/Widgets.h"

namespace fizz {
namespace {

using nlohmann::json;

// One object carrying one of each kind, so every list moves together.
json Carrier(const std::string& id, bool active = true) {
    // With one behaviour of each kind per object, an active carrier adds exactly one to every
    // list, so {3, 3, 3, 3} simply means three live carriers.
    return {{"id", id},
            {"active", active},
            {"behaviours",
             {{{"type", "ModelRenderer"}, {"fields", {{"model", "chair"}}}},
              {{"type", "ParticleEffect"}},
              {{"type", "Canvas"}},
              {{"type", "AudioSource"}}}}};
}

struct Counts {
    size_t models, effects, canvases, sounds;
    bool operator==(const Counts&) const = default;
};

// Lets gtest print the four numbers when a comparison fails; it must stay in the namespace of
// Counts to be found.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "{" << c.models << ", " << c.effects << ", " << c.canvases << ", " << c.sounds << "}";
}

Counts CountsOf(Runtime& rt) {
    const MediaRegistry& r = MediaRegistry::Of(rt);
    return {r.models.size(), r.effects.size(), r.canvases.size(), r.sounds.size()};
}

// Compares addresses, so it tells whether this very renderer is listed, which the counts alone
// cannot show.
bool Lists(Runtime& rt, const ModelRenderer* m) {
    const auto& items = MediaRegistry::Of(rt).models.items();
    return std::find(items.begin(), items.end(), m) != items.end();
}

TEST(MediaRegistry, HoldsExactlyTheEnabledBehavioursThroughEveryChange) {
    Runtime rt;
    json parent = Carrier("parent");
    parent["children"] = json::array({Carrier("child")});
    // Four carriers are placed in the scene but three are counted, as "asleep" starts inactive.
    // The template's own carrier is not counted either; only a copy made from it is.
    ASSERT_TRUE(rt.LoadSceneFromJson(
        {{"templates", {{"copy", Carrier("copyRoot")}}},
         {"objects", {parent, Carrier("asleep", false), Carrier("other")}}},
        "registry"));
    Scene& scene = *rt.activeScene();
    GameObject& parentObject = *scene.FindByFileId("parent");
    GameObject& child = *scene.FindByFileId("child");
    GameObject& other = *scene.FindByFileId("other");
    ModelRenderer* otherModel = other.GetComponent<ModelRenderer>();

    // A journal: each step, then what the lists hold (models, effects, canvases, sounds).
    struct Step {
        const char* what;
        std::function<void()> act;
        Counts expected;
    };
    // The steps build on one another, so each count follows from the one before. Deactivating the
    // parent takes 3 down to 1, with only "other" left; the order of the steps is part of the
    // test.
    const std::vector<Step> steps = {
        {"loaded: the inactive object is not listed", [] {}, {3, 3, 3, 3}},
        {"a deactivated parent takes its child along", [&] { parentObject.SetActive(false); }, {1, 1, 1, 1}},
        {"reactivated", [&] { parentObject.SetActive(true); }, {3, 3, 3, 3}},
        {"the inactive one wakes", [&] { scene.FindByFileId("asleep")->SetActive(true); }, {4, 4, 4, 4}},
        {"one behaviour disabled", [&] { otherModel->SetEnabled(false); }, {3, 4, 4, 4}},
        {"and enabled again", [&] { otherModel->SetEnabled(true); }, {4, 4, 4, 4}},
        {"a copy of a template", [&] { rt.Instantiate(*scene.FindTemplate("copy")); }, {5, 5, 5, 5}},
        {"a destroyed child leaves at the end of the frame",
         [&] {
             // Destroy only marks the child; the frame that follows carries out the removal,
             // taking 5 down to 4. Without the frame the count would still be 5.
             child.Destroy();
             rt.Frame(1.0f / 60.0f);
         },
         {4, 4, 4, 4}},
        {"a kept object stays through a scene change",
         [&] {
             // The object must be marked before the load. Afterwards it and "next" make up the 2,
             // while the parent, the woken object and the copy leave with their scene.
             other.KeepAcrossLoads();
             // A failed ASSERT in here leaves only the lambda, so the loop still goes on to
             // compare the counts.
             ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", {Carrier("next")}}}, "next"));
         },
         {2, 2, 2, 2}},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(CountsOf(rt), step.expected) << step.what;
    }
    EXPECT_TRUE(Lists(rt, otherModel)) << "the kept object's renderer";
    // Looked up through the runtime because the scene variable refers to the scene that was active
    // before the last step.
    EXPECT_TRUE(Lists(rt, rt.activeScene()->FindByFileId("next")->GetComponent<ModelRenderer>()));
}

TEST(MediaRegistry, ChangesCountEveryAddAndRemoveAndEachRuntimeHasItsOwn) {
    Runtime a, b;
    ASSERT_TRUE(a.LoadSceneFromJson({{"objects", {Carrier("x"), Carrier("y")}}}, "a"));
    ASSERT_TRUE(b.LoadSceneFromJson({{"objects", {Carrier("z")}}}, "b"));
    EXPECT_EQ(CountsOf(a), (Counts{2, 2, 2, 2}));
    EXPECT_EQ(CountsOf(b), (Counts{1, 1, 1, 1}));

    // Loading has already counted its own additions, so the test compares against this starting
    // value and not against zero.
    const uint64_t before = MediaRegistry::Of(a).models.changes();
    ModelRenderer* x = a.activeScene()->FindByFileId("x")->GetComponent<ModelRenderer>();
    ModelRenderer* y = a.activeScene()->FindByFileId("y")->GetComponent<ModelRenderer>();
    x->SetEnabled(false);  // the first leaves: the last takes its place
    EXPECT_EQ(MediaRegistry::Of(a).models.items(), std::vector<ModelRenderer*>{y});
    x->SetEnabled(false);  // twice is once
    // Enabling appends at the end, so x now stands behind y: the order of the list is not the
    // order of the scene.
    x->SetEnabled(true);
    EXPECT_EQ(MediaRegistry::Of(a).models.items(), (std::vector<ModelRenderer*>{y, x}));
    // One removal and one addition make 2; disabling x a second time changed nothing and was not
    // counted.
    EXPECT_EQ(MediaRegistry::Of(a).models.changes(), before + 2);

    a.Shutdown();  // every disabled hook runs: nothing is left listed
    EXPECT_EQ(CountsOf(a), (Counts{0, 0, 0, 0}));
}

}  // namespace
}  // namespace fizz
