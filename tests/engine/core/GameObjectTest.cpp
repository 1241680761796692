// Scene objects: ids of their own, own and inherited activity, finding behaviours on an object, its children and
// the scene, and destruction deferred to the end of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

// A fixture builds a small object tree from JSON in a new Runtime, and the tests fetch objects by
// file id and compare behaviour labels, so a mismatch shows what was found and in which order. The
// destruction tests take Ref handles first, end some of the objects through a frame, a scene load
// or a shutdown, and then read the handles again. Two closing tests need no Runtime: they create
// plain Objects to check a reference to a deleted target and the uniqueness of ids across threads.
class Part : public Behaviour {
public:
    std::string label;
};
// Adds nothing to Part, so it shows that a lookup by the base type also matches a derived
// behaviour.
class SpecialPart : public Part {};
// Registered but placed on no object, which makes it the type for lookups that must come back
// null.
class Other : public Behaviour {};

void RegisterParts(TypeRegistry& r) {
    r.Behaviour<Part>("Part").Field("label", &Part::label);
    // Inherits lets the loader fill the label declared in Part; without a label, leaf's two
    // behaviours could not be told apart.
    r.Behaviour<SpecialPart>("SpecialPart").Inherits<Part>();
    r.Behaviour<Other>("Other");
}

nlohmann::json P(const std::string& label, const char* type = "Part") {
    return {{"type", type}, {"fields", {{"label", label}}}};
}

// root
// ├─ off (inactive)
// │  └─ under-off
// ├─ mid
// │  └─ leaf (a SpecialPart, a Part)
// └─ bare
class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.registerTypes = RegisterParts;
        // One test calls SetUp again by hand. The new Runtime is then complete before the
        // assignment deletes the old one, so two exist for a moment.
        rt = std::make_unique<Runtime>(options);
        nlohmann::json scene = {
            {"objects",
             {{{"id", "root"},
               {"children",
                {{{"id", "off"},
                  {"active", false},
                  {"behaviours", {P("off")}},
                  {"children", {{{"id", "under-off"}, {"behaviours", {P("under-off")}}}}}},
                 {{"id", "mid"},
                  {"children",
                   {{{"id", "leaf"}, {"behaviours", {P("leaf-special", "SpecialPart"), P("leaf")}}}}}},
                 {{"id", "bare"}}}}},
              {{"id", "loner"}, {"behaviours", {P("loner")}}}}}};
        ASSERT_TRUE(rt->LoadSceneFromJson(scene, "objects"));
    }
    // Dereferences the lookup unchecked, so the id must be in the active scene. Where an object
    // may be gone, the tests call FindByFileId themselves.
    GameObject& Get(const std::string& id) { return *rt->activeScene()->FindByFileId(id); }
    // A null result becomes "(none)", so a failed lookup shows up as a text mismatch instead of a
    // crash.
    static std::string Label(const Part* p) { return p ? p->label : "(none)"; }
    static std::vector<std::string> Labels(const std::vector<Part*>& parts) {
        std::vector<std::string> out;
        for (Part* p : parts) out.push_back(p->label);
        return out;
    }

    RuntimeOptions options;
    std::unique_ptr<Runtime> rt;
};

TEST_F(GameObjectTest, ActiveInHierarchyNeedsEveryParentActive) {
    EXPECT_FALSE(Get("off").activeSelf());
    EXPECT_TRUE(Get("under-off").activeSelf());
    EXPECT_FALSE(Get("under-off").activeInHierarchy());
    // Switching root off changes what leaf inherits but not its own flag, so the two getters now
    // disagree for leaf.
    Get("root").SetActive(false);
    EXPECT_FALSE(Get("leaf").activeInHierarchy());
    EXPECT_TRUE(Get("leaf").activeSelf());
    Get("root").SetActive(true);
    // Root alone is not enough for under-off: its direct parent was loaded with its own flag false
    // and needs switching on too.
    Get("off").SetActive(true);
    EXPECT_TRUE(Get("under-off").activeInHierarchy());
}

// Like Unity's GetComponentInChildren: depth first from the object itself, inactive objects
// (the object itself included) only when asked; a disabled behaviour still counts.
TEST_F(GameObjectTest, FindingBehavioursOnTheObjectItsChildrenAndTheScene) {
    EXPECT_EQ(Label(Get("leaf").GetComponent<Part>()), "leaf-special");  // the first that fits
    EXPECT_EQ(Label(Get("leaf").GetComponent<SpecialPart>()), "leaf-special");
    EXPECT_EQ(Get("leaf").GetComponent<Other>(), nullptr);
    EXPECT_EQ(Labels(Get("leaf").GetComponents<Part>()), (std::vector<std::string>{"leaf-special", "leaf"}));

    // The walk finds nothing on root, skips off with its whole subtree, passes mid and reaches
    // leaf, whose first behaviour is the special one. With true, off is no longer skipped and
    // answers first.
    EXPECT_EQ(Label(Get("root").GetComponentInChildren<Part>()), "leaf-special");
    EXPECT_EQ(Label(Get("root").GetComponentInChildren<Part>(true)), "off");
    // The start object gets no exception: off holds a Part but is inactive, so the plain search
    // gives null.
    EXPECT_EQ(Get("off").GetComponentInChildren<Part>(), nullptr);
    EXPECT_EQ(Label(Get("off").GetComponentInChildren<Part>(true)), "off");
    EXPECT_EQ(Labels(Get("root").GetComponentsInChildren<Part>()),
              (std::vector<std::string>{"leaf-special", "leaf"}));
    EXPECT_EQ(Labels(Get("root").GetComponentsInChildren<Part>(true)),
              (std::vector<std::string>{"off", "under-off", "leaf-special", "leaf"}));
    // Disables the first match on purpose. If disabled behaviours were skipped, the next search
    // would answer "leaf" instead.
    Get("leaf").GetComponent<SpecialPart>()->SetEnabled(false);
    EXPECT_EQ(Label(Get("root").GetComponentInChildren<Part>()), "leaf-special");
    // The upward search begins at the object itself, so leaf answers with its own part. For bare,
    // neither it nor root has one.
    EXPECT_EQ(Label(Get("leaf").GetComponentInParent<Part>()), "leaf-special");
    EXPECT_EQ(Get("bare").GetComponentInParent<Part>(), nullptr);

    Scene& scene = *rt->activeScene();
    EXPECT_EQ(Label(scene.FindObjectOfType<Part>()), "leaf-special");
    EXPECT_EQ(Label(scene.FindObjectOfType<Part>(true)), "off");
    // The scene search goes through the top-level objects in file order, so loner follows
    // everything under root.
    EXPECT_EQ(Labels(scene.FindObjectsOfType<Part>()),
              (std::vector<std::string>{"leaf-special", "leaf", "loner"}));
    EXPECT_EQ(Labels(scene.FindObjectsOfType<Part>(true)),
              (std::vector<std::string>{"off", "under-off", "leaf-special", "leaf", "loner"}));
    EXPECT_EQ(scene.FindObjectOfType<Other>(), nullptr);
}

TEST_F(GameObjectTest, DestroyWaitsForTheEndOfTheFrameThenReferencesReadNull) {
    Ref<GameObject> mid = &Get("mid");
    Ref<GameObject> leaf = &Get("leaf");
    Ref<Part> leafPart = leaf->GetComponent<Part>();
    Ref<Transform> leafTransform = &leaf->transform();
    mid->Destroy();
    EXPECT_TRUE(mid);
    EXPECT_TRUE(mid->IsDestroying());
    // Still off, mid and bare: the parent keeps a destroyed child until the frame ends, then
    // counts 2.
    EXPECT_EQ(Get("root").transform().childCount(), 3);
    rt->Frame(1.0f / 60.0f);
    EXPECT_FALSE(mid);
    // Only mid was destroyed by name; its child leaf goes with it, along with leaf's behaviour and
    // transform.
    EXPECT_FALSE(leaf);
    EXPECT_FALSE(leafPart);
    EXPECT_FALSE(leafTransform);
    EXPECT_EQ(Get("root").transform().childCount(), 2);
    EXPECT_EQ(rt->activeScene()->FindByFileId("leaf"), nullptr);
    EXPECT_EQ(Labels(rt->activeScene()->FindObjectsOfType<Part>()), (std::vector<std::string>{"loner"}));

    // A behaviour destroyed alone leaves its object.
    Ref<Part> loner = Get("loner").GetComponent<Part>();
    loner->Destroy();
    rt->Frame(1.0f / 60.0f);
    EXPECT_FALSE(loner);
    EXPECT_NE(rt->activeScene()->FindByFileId("loner"), nullptr);
    EXPECT_EQ(Get("loner").GetComponent<Part>(), nullptr);
}

// A reference that found its target alive remembers that until some life ends: every way an
// object or behaviour can end must still reach the references that read it before.
TEST_F(GameObjectTest, ReferencesReadBeforeAnEndReadNullAfterIt) {
    struct Case {
        const char* name;
        // The lambdas capture the fixture and read rt when called, so they act on the Runtime that
        // SetUp has just made for their case.
        std::function<void()> end;
    };
    const Case cases[] = {
        {"object destroyed", [this] {
             Get("mid").Destroy();
             rt->Frame(1.0f / 60.0f);
         }},
        {"behaviour destroyed", [this] {
             // Queues both parts and then the parent of their object in one frame, so the parts
             // are reached twice: by their own Destroy and through mid. Mid has to go as well,
             // since the checks below expect its reference to be null.
             for (Part* p : Get("leaf").GetComponents<Part>()) p->Destroy();
             Get("mid").Destroy();
             rt->Frame(1.0f / 60.0f);
         }},
        {"scene replaced", [this] { ASSERT_TRUE(rt->LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "empty")); }},
        {"runtime shut down", [this] { rt->Shutdown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends part or all of the tree, so the next one needs a fresh scene.
        SetUp();
        Ref<GameObject> mid = &Get("mid");
        Ref<Part> leafPart = Get("leaf").GetComponent<Part>();
        Ref<Transform> leafTransform = &Get("leaf").transform();
        Ref<Part> lonerPart = Get("loner").GetComponent<Part>();
        // Read, and copied after the read, before the end.
        ASSERT_TRUE(mid && leafPart && leafTransform);
        const Ref<Part> copied = leafPart;
        // Converting to a base type creates another reference that has to notice the same end.
        const Ref<Behaviour> widened = leafPart;
        ASSERT_TRUE(copied && widened);
        c.end();
        EXPECT_FALSE(mid);
        EXPECT_FALSE(leafPart);
        EXPECT_FALSE(leafTransform);
        EXPECT_FALSE(copied);
        EXPECT_FALSE(widened);
        EXPECT_EQ(mid.get(), nullptr);
        EXPECT_EQ(leafPart, nullptr);
        // An end elsewhere leaves a live target readable.
        const GameObject* loner = rt->activeScene() ? rt->activeScene()->FindByFileId("loner") : nullptr;
        // Loner survives the two cases that end only mid's subtree. The empty scene has no such
        // id, and the null test on activeScene covers a runtime without a scene.
        if (loner) {
            EXPECT_EQ(lonerPart.get(), loner->GetComponent<Part>());
        }
    }
}

// A plain object's reference, read while it lived, reads null once it is gone.
TEST(RefTest, AReferenceReadWhileItsTargetLivedReadsNullOnceItIsGone) {
    auto target = std::make_unique<Object>();
    const Ref<Object> ref = target.get();
    // This read matters: it gives the reference the chance to remember a live target before the
    // target is deleted.
    ASSERT_EQ(ref.get(), target.get());
    target.reset();
    EXPECT_EQ(ref.get(), nullptr);
}

// Runtimes on several threads (as the balance report runs them) still give every object an id of
// its own.
TEST(ObjectIdTest, ObjectsMadeOnSeveralThreadsAtOnceGetDistinctIds) {
    constexpr int kThreads = 4, kEach = 20000;
    std::vector<std::vector<uint64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The outer vector has its full size before any thread starts, and a thread appends only
        // to its own inner list, so no lock is needed. The index t is copied because the loop
        // changes it.
        threads.emplace_back([&ids, t] {
            // Each Object is a temporary that dies once its id is read, so the 80,000 ids must
            // also not be reused after a death.
            for (int i = 0; i < kEach; ++i) ids[static_cast<size_t>(t)].push_back(Object().InstanceId());
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<uint64_t> all;
    for (const auto& list : ids) all.insert(all.end(), list.begin(), list.end());
    // Sorting puts equal ids side by side, where adjacent_find can see them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two objects share an id";
}

}  // namespace
}  // namespace fizz
