// Template copies: a template is read once, on its first copy, so every later copy must come out
// as a fresh build of the fragment would, object for object and field for field, and a copy that
// cannot be built must say so with the file, pointer and reason each time.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/media/Animator.h"
#include "engine/media/ModelRenderer.h"
#include "engine/media/ParticleEffect.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/simulation/CustomerAIManager.h"

namespace fizz {
namespace {

using nlohmann::json;

// Where a reference points, seen from the copy it belongs to: a path of child indices inside the
// copy, or the file id of an object outside it.
std::string WhereIs(const GameObject* target, const GameObject& root) {
    if (!target) return "null";
    std::string path;
    // Climbs from the target towards the scene root, putting each child index in front of the
    // path. The second child of the copy's first child collects "/1", then "/0/1", and gives
    // "copy:/0/1"; the copy's root itself gives "copy:/".
    for (const GameObject* o = target; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        // Tested before the parent is looked at, so the climb ends at the copy's root even when
        // that root hangs under another object.
        if (o == &root) return "copy:" + (path.empty() ? "/" : path);
        const Transform* parent = o->transform().parent();
        if (!parent) break;
        const auto& siblings = parent->children();
        const auto at = std::find(siblings.begin(), siblings.end(), &o->transform()) - siblings.begin();
        path = "/" + std::to_string(at) + path;
    }
    // The indices collected on the way are dropped: outside the copy the file id identifies the
    // object.
    return "outside:" + target->fileId;
}
// Adds the behaviour's position on its object to the object's place: the second behaviour on the
// copy's root gives "copy:/#1". Two behaviours of one type on the same object therefore stay
// distinct.
std::string WhereIs(const Behaviour* b, const GameObject& root) {
    if (!b) return "null";
    const auto& list = b->gameObject().behaviours();
    const auto at = std::find_if(list.begin(), list.end(), [b](auto& p) { return p.get() == b; }) - list.begin();
    return WhereIs(&b->gameObject(), root) + "#" + std::to_string(at);
}
// Turns vectors into text for the descriptions, which are compared as strings. fmt prints a float
// with as many digits as it takes to read the same value back, so even a small difference between
// two copies shows.
std::string V(glm::vec2 v) { return fmt::format("({},{})", v.x, v.y); }
std::string V(glm::vec3 v) { return fmt::format("({},{},{})", v.x, v.y, v.z); }
std::string V(glm::vec4 v) { return fmt::format("({},{},{},{})", v.x, v.y, v.z, v.w); }

// The fields of the behaviour types the shipped templates use; any other type shows by name only.
std::string DescribeFields(const Behaviour& b, const GameObject& root) {
    // The casts are tried in turn and the first match returns. For the material only its presence
    // is shown, not which one it is.
    if (auto* m = dynamic_cast<const ModelRenderer*>(&b)) return fmt::format("{} {} {}", m->model, V(m->color), m->material != nullptr);
    if (auto* a = dynamic_cast<const Animator*>(&b))
        return fmt::format("{} {} [{}] [{}] {}", a->controller, a->defaultState, fmt::join(a->parameters, ","),
                           fmt::join(a->states, ","), a->speed);
    if (auto* n = dynamic_cast<const NavMeshAgent*>(&b))
        return fmt::format("{} {} {} {}", n->speed, n->acceleration, n->angularSpeed, n->stoppingDistance);
    // Enums are printed through a cast to int, here and in the types below.
    if (auto* p = dynamic_cast<const ParticleEffect*>(&b))
        return fmt::format("{} {} {} {} {} {}", p->duration, p->loop, p->playOnAwake, static_cast<int>(p->look), V(p->color), p->size);
    if (auto* c = dynamic_cast<const Canvas*>(&b))
        return fmt::format("{} {} {} {} {} {}", static_cast<int>(c->mode), V(c->referenceSize), c->sortOrder,
                           c->worldUnitsPerPixel, c->matchWidthOrHeight, static_cast<int>(c->scaleMode));
    if (auto* g = dynamic_cast<const OpacityGroup*>(&b)) return fmt::format("{} {} {}", g->alpha, g->interactable, g->blocksRaycasts);
    std::string text;
    // Does not return: what a Widget has in common goes in front of the Label or Image fields
    // below. A widget that is neither ends with this part alone, through the last return.
    if (auto* w = dynamic_cast<const Widget*>(&b)) text = fmt::format("{} {} {} {} ", V(w->anchor), V(w->position), V(w->size), V(w->pivot));
    if (auto* l = dynamic_cast<const Label*>(&b))
        return text + fmt::format("'{}' {} {} {} {} {}", l->text, V(l->color), l->fontSize, static_cast<int>(l->align), l->bold, V(l->outline));
    if (auto* i = dynamic_cast<const Image*>(&b))
        return text + fmt::format("{} {} {} {} {}", i->sprite, V(i->color), static_cast<int>(i->fillMethod), i->fillAmount, i->cornerRadius);
    // Most of its fields are references, and two builds hold different objects. They are therefore
    // written as places relative to the copy's root, which come out equal when each build points
    // to its own matching object.
    if (auto* c = dynamic_cast<const CustomerAIManager*>(&b)) {
        std::vector<std::string> models;
        for (auto& m : c->customerModels) models.push_back(WhereIs(m.get(), root));
        // Turns a transform reference into its object for WhereIs. The test of r comes first, so
        // an empty reference becomes "null" instead of being followed.
        auto t = [&](const Ref<Transform>& r) { return WhereIs(r ? &r->gameObject() : nullptr, root); };
        return fmt::format("{} {} {} [{}] {} {} {} {} {}", WhereIs(c->tray.get(), root), WhereIs(c->tm.get(), root),
                           WhereIs(c->demandText.get(), root), fmt::join(models, ","), WhereIs(c->demandImage.get(), root),
                           WhereIs(c->spriteParentObj.get(), root), t(c->spritePosition), t(c->customerModelTransform),
                           static_cast<int>(c->currentDemandableType));
    }
    return text;
}

// Every object of a copy, parents first: what it is, where it sits and what its behaviours hold.
std::vector<std::string> Describe(const GameObject& root, const TypeRegistry& types) {
    std::vector<std::string> lines;
    std::vector<GameObject*> all;
    // CollectSubtree takes an object that is not const, hence the cast; the loop below only reads
    // what it collects.
    CollectSubtree(const_cast<GameObject&>(root), all);
    for (const GameObject* o : all) {
        const Transform& t = o->transform();
        // The first item is the object's place in the copy, so a child that changed its position
        // or parent shows even if its own values are the same.
        lines.push_back(fmt::format("{} '{}' id={} tag={} layer={} active={} {} {} {} children={}", WhereIs(o, root), o->name,
                                    o->fileId, o->tag, o->layer, o->activeSelf(), V(t.localPosition()),
                                    V(t.localEulerAngles()), V(t.localScale()), t.childCount()));
        // Behaviours follow their object in list order, indented, under the name they are
        // registered with. A missing, extra or reordered one changes the lines.
        for (auto& b : o->behaviours())
            lines.push_back(fmt::format("  {} enabled={} {}", types.NameOf(*b), b->enabled(), DescribeFields(*b, root)));
    }
    return lines;
}

// Takes each file in the templates folder, builds it once as a plain scene object and three times
// as a template copy, and compares the descriptions line by line. Since DescribeFields covers only
// certain types, a template that uses a new behaviour type has that type's fields compared only
// once they are added there.
TEST(TemplateCopyTest, EveryCopyOfAShippedTemplateEqualsAFreshBuildOfIt) {
    RuntimeOptions options;
    // FIZZ_SOURCE_DIR has to expand to a quoted string, since the compiler joins the two
    // neighbouring literals into one path.
    options.contentRoot = FIZZ_SOURCE_DIR "/content";
    options.registerTypes = RegisterGameTypes;
    Runtime rt(options);
    ASSERT_TRUE(rt.LoadGameConfig());
    // Counted so that an empty folder fails at the end instead of passing without a single
    // comparison.
    int templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FIZZ_SOURCE_DIR "/content/templates")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        json fragment = json::parse(file);
        ++templates;
        std::vector<LoadError> errors;
        // Fresh: the fragment as the one object of a scene file. Copies: three of the template.
        Scene fresh(rt, 0, "fresh");
        // The inner braces around the fragment make an array with one element, the scene's list of
        // objects.
        SceneLoader(fresh, rt.types(), rt.config(), rt.contentRoot(), "fresh", errors).LoadDocument({{"objects", {fragment}}});
        // A scene with no objects of its own, only the fragment declared as template "T".
        Scene copies(rt, 0, "copies");
        SceneLoader(copies, rt.types(), rt.config(), rt.contentRoot(), "copies", errors)
            .LoadDocument({{"objects", json::array()}, {"templates", {{"T", fragment}}}});
        // Both loaders report into the same list, so one check covers both. It must hold before
        // the roots are used; front() is reached only on failure, when the list has an entry.
        ASSERT_TRUE(errors.empty()) << errors.front().ToString();
        ASSERT_EQ(fresh.roots().size(), 1u);
        const std::vector<std::string> expected = Describe(*fresh.roots()[0], rt.types());
        for (int copy = 1; copy <= 3; ++copy) {
            // A new loader for each copy, while the scene and its template stay. Whatever the
            // second and third copies reuse must therefore come from the template and not from the
            // loader.
            SceneLoader loader(copies, rt.types(), rt.config(), rt.contentRoot(), "copies", errors);
            GameObject* root = loader.BuildCopy(*copies.FindTemplate("T"), nullptr);
            ASSERT_NE(root, nullptr) << "copy " << copy;
            // Equal although the copies belong to another scene, because places are given relative
            // to each copy's own root.
            EXPECT_EQ(Describe(*root, rt.types()), expected) << "copy " << copy;
        }
        EXPECT_TRUE(copies.FindTemplate("T")->plan) << "the template keeps what its first copy read";
    }
    EXPECT_GE(templates, 1);
}

// Has no required field, so a bare {"type": "CopyProbe"} is valid and the failing cases report
// only the faults they are written for. The references cover an object, a behaviour, a list of
// behaviours and a transform.
class CopyProbe : public Behaviour {
public:
    int count = 0;
    Ref<GameObject> target;
    Ref<CopyProbe> peer;
    std::vector<Ref<CopyProbe>> peers;
    Ref<Transform> place;
};
// A registered type that is not a CopyProbe. An object carrying only this shows what happens when
// a reference finds its object but no behaviour that fits the field.
class OtherCopyProbe : public Behaviour {};

void RegisterCopyProbe(TypeRegistry& r) {
    r.Behaviour<CopyProbe>("CopyProbe")
        .Field("count", &CopyProbe::count)
        .Field("target", &CopyProbe::target)
        .Field("peer", &CopyProbe::peer)
        .Field("peers", &CopyProbe::peers)
        .Field("place", &CopyProbe::place);
    r.Behaviour<OtherCopyProbe>("OtherCopyProbe");
}

// Loads its scenes from JSON text, so it sets no content folder. The capture sink keeps what the
// console prints, and the tests read the reasons for a failed copy from there, since Instantiate
// itself returns just null.
class TemplateCopyErrorsTest : public ::testing::Test {
protected:
    TemplateCopyErrorsTest() {
        RuntimeOptions options;
        options.registerTypes = RegisterCopyProbe;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
    }
    // The problems the console lists under the copy's "did not build" line.
    std::vector<std::string> ProblemsOfLastCopy() const {
        // Starts afresh at every "did not build:" line, so only the lines of the latest failure
        // remain. Problems are the lines indented by two spaces, which are cut off: "  scene.json:
        // /a" gives "scene.json: /a". A copy that succeeds adds no such heading, so after it this
        // still returns the failure before it.
        std::vector<std::string> out;
        for (const std::string& line : console->lines) {
            if (line.find("did not build:") != std::string::npos) out.clear();
            else if (line.rfind("  ", 0) == 0) out.push_back(line.substr(2));
        }
        return out;
    }
    // Compared before and after a failed copy to show that no object of it stays in the scene.
    size_t ObjectCount() const {
        size_t n = 0;
        rt->activeScene()->ForEachObject([&n](GameObject&) { ++n; });
        return n;
    }
    std::unique_ptr<Runtime> rt;
    // Set by its initializer before the constructor body runs, so it is ready when the body hands
    // it to the console.
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
};

// Makes two good copies, then takes away the scene object they refer to. A third copy must notice
// this, so a reference out of the template has to be looked up for every copy and not kept from
// the first one.
TEST_F(TemplateCopyErrorsTest, ALaterCopyWhoseValueNoLongerResolvesFailsWithItsPointer) {
    ASSERT_TRUE(rt->LoadSceneFromJson(json::parse(R"({
        "objects": [{"id": "anchor"}],
        "templates": {"T": {"id": "root", "behaviours": [{"type": "CopyProbe", "fields": {"target": "@anchor", "peer": "@kid/CopyProbe"}}],
                            "children": [{"id": "kid", "behaviours": [{"type": "CopyProbe", "fields": {"target": "@root"}}]}]}}
    })"), "scene.json"));
    const Template& t = *rt->activeScene()->FindTemplate("T");
    // Each copy's "@kid" and "@root" name its own objects, though the scene has more with those ids.
    for (int i = 0; i < 2; ++i) {
        GameObject* copy = rt->Instantiate(t);
        ASSERT_NE(copy, nullptr);
        CopyProbe* kid = copy->transform().GetChild(0)->gameObject().GetComponent<CopyProbe>();
        EXPECT_EQ(copy->GetComponent<CopyProbe>()->target.get(), rt->activeScene()->FindByFileId("anchor"));
        EXPECT_EQ(copy->GetComponent<CopyProbe>()->peer.get(), kid);
        EXPECT_EQ(kid->target.get(), copy);
    }

    // A frame runs between the removal of the anchor and the count, so that its going is not mixed
    // up with the clean-up after the failed copy.
    rt->activeScene()->FindByFileId("anchor")->Destroy();
    rt->Frame(1.0f / 60.0f);
    const size_t objects = ObjectCount();
    EXPECT_EQ(rt->Instantiate(t), nullptr);
    EXPECT_EQ(ProblemsOfLastCopy(),
              std::vector<std::string>{"scene.json: /templates/T/behaviours/0/fields/target: dangling reference: no object with id \"anchor\""});
    EXPECT_EQ(ObjectCount(), objects) << "the half-built copy is removed";
}

// A template's references to its own objects are settled once, when it is planned; each copy must
// still get its own objects, and one that names nothing fitting fails every copy as a fresh read does.
TEST_F(TemplateCopyErrorsTest, ReferencesToTheTemplatesOwnObjectsNameEachCopysOwnOrFailAsBefore) {
    // An empty problems list means that the copies must build; otherwise it holds the full
    // expected list in order.
    struct Case {
        const char* fields;
        std::vector<std::string> problems;  // under /templates/T/behaviours/0/fields
    };
    const std::vector<Case> cases = {
        {R"({"peer": "@kid/CopyProbe", "peers": ["@kid", "@root/CopyProbe", null], "target": "@kid", "place": "@kid"})", {}},
        {R"({"peer": null, "target": null, "place": null, "peers": []})", {}},
        {R"({"peer": "@kid/Nope"})", {"/peer: object \"kid\" has no behaviour \"Nope\" of the field's type"}},
        {R"({"peer": "@other/OtherCopyProbe"})", {"/peer: object \"other\" has no behaviour \"OtherCopyProbe\" of the field's type"}},
        {R"({"peer": "@other"})", {"/peer: object \"other\" has no behaviour of the field's type"}},
        {R"({"peer": "@ghost", "target": "@ghost/CopyProbe"})",
         {"/peer: dangling reference: no object with id \"ghost\"",
          "/target: dangling reference: no object with id \"ghost/CopyProbe\""}},
        {R"({"peers": ["@kid", "@other", 3]})",
         {"/peers/1: object \"other\" has no behaviour of the field's type",
          "/peers/2: expected a reference \"@...\", got an integer"}},
        {R"({"place": "kid"})", {"/place: expected a reference \"@...\", got \"kid\""}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.fields);
        // A name for each case, so it also appears in the pointers: the third case expects
        // /templates/T2/... In the text below doubled braces stand for single ones in the JSON,
        // and the two "{}" take this name and the case's fields.
        const std::string name = "T" + std::to_string(i);
        // Each case's template, beside a scene object with each of its ids, which a copy must not take.
        ASSERT_TRUE(rt->LoadSceneFromJson(json::parse(fmt::format(R"({{
            "objects": [{{"id": "kid", "behaviours": [{{"type": "CopyProbe"}}]}}, {{"id": "root", "behaviours": [{{"type": "CopyProbe"}}]}}],
            "templates": {{"{}": {{"id": "root", "behaviours": [{{"type": "CopyProbe", "fields": {}}}],
                                "children": [{{"id": "kid", "behaviours": [{{"type": "CopyProbe"}}]}},
                                             {{"id": "other", "behaviours": [{{"type": "OtherCopyProbe"}}]}}]}}}}
        }})", name, c.fields)), "scene.json"));
        // Looked up again in each round, because every round loads a new scene with its own
        // template.
        const Template& t = *rt->activeScene()->FindTemplate(name);
        std::vector<std::string> expected;
        for (const std::string& p : c.problems) expected.push_back("scene.json: /templates/" + name + "/behaviours/0/fields" + p);
        // The first copy reads the template and the later ones use what was kept, so running three
        // checks both ways against the same expectation.
        for (int copy = 1; copy <= 3; ++copy) {
            GameObject* root = rt->Instantiate(t);
            if (!expected.empty()) {
                EXPECT_EQ(root, nullptr) << "copy " << copy;
                EXPECT_EQ(ProblemsOfLastCopy(), expected) << "copy " << copy;
                continue;
            }
            ASSERT_NE(root, nullptr) << "copy " << copy;
            const CopyProbe* probe = root->GetComponent<CopyProbe>();
            GameObject* kid = &root->transform().GetChild(0)->gameObject();
            // The table has two cases that build: one names an object for every field, the other
            // leaves them all empty. The target alone therefore tells which one this is. A new
            // case that sets only some of the fields would not fit the checks below.
            const bool named = probe->target.get() != nullptr;
            EXPECT_EQ(probe->target.get(), named ? kid : nullptr) << "copy " << copy;
            EXPECT_EQ(probe->place.get(), named ? &kid->transform() : nullptr) << "copy " << copy;
            EXPECT_EQ(probe->peer.get(), named ? kid->GetComponent<CopyProbe>() : nullptr) << "copy " << copy;
            std::vector<const CopyProbe*> peers;
            for (const Ref<CopyProbe>& p : probe->peers) peers.push_back(p.get());
            // "@kid" gives no type and finds the kid's CopyProbe, "@root/CopyProbe" is the probe
            // itself, and null keeps its place in the list as an empty reference. So three entries
            // are expected, not two.
            const std::vector<const CopyProbe*> expectedPeers =
                named ? std::vector<const CopyProbe*>{kid->GetComponent<CopyProbe>(), probe, nullptr}
                      : std::vector<const CopyProbe*>{};
            EXPECT_EQ(peers, expectedPeers) << "copy " << copy;
        }
    }
}

// Collects many kinds of fault in one template, including a child that is the number 7. Every copy
// must list them all again: a template that failed once may neither build later nor report less.
TEST_F(TemplateCopyErrorsTest, ABrokenTemplateFailsEveryCopyWithAllItsProblems) {
    ASSERT_TRUE(rt->LoadSceneFromJson(json::parse(R"({
        "objects": [{"id": "holder"}],
        "templates": {"T": {"name": "T", "keep": true, "colour": 1,
                            "behaviours": [{"type": "Nope"}, {"type": "CopyProbe", "fields": {"nope": 1, "count": "x", "target": "@ghost"}}],
                            "children": [{"layer": "Sky", "keep": true}, 7]}}
    })"), "scene.json"));
    const Template& t = *rt->activeScene()->FindTemplate("T");
    Transform* holder = &rt->activeScene()->FindByFileId("holder")->transform();
    const std::string at = "scene.json: /templates/T";
    // In the order they are reported: first the structure of the whole tree, children included,
    // then the fields of the behaviours. The root's "keep" is missing here because it is allowed
    // on a copy without a parent.
    const std::vector<std::string> problems = {
        at + "/colour: unknown key",
        at + "/behaviours/0/type: unknown behaviour type \"Nope\"",
        at + "/children/0/layer: unknown layer \"Sky\" (see layers in game.json)",
        at + "/children/0/keep: only root objects can be kept across loads",
        at + "/children/1: expected an object, got an integer",
        at + "/behaviours/1/fields/count: expected an integer, got a string",
        at + "/behaviours/1/fields/nope: unknown field of CopyProbe",
        at + "/behaviours/1/fields/target: dangling reference: no object with id \"ghost\"",
    };
    std::vector<std::string> underHolder = problems;
    // Under a parent the copy's root is no longer a root object, so its own "keep" is refused too.
    // That problem belongs second, right after the unknown "colour".
    underHolder.insert(underHolder.begin() + 1, at + "/keep: only root objects can be kept across loads");
    struct Case {
        const char* what;
        Transform* parent;
        // A reference to one of the two lists above, which both outlive the loop.
        const std::vector<std::string>& expected;
    };
    const size_t objects = ObjectCount();
    // The copy under a parent stands between copies without one, so its extra problem must appear
    // for that copy only and be gone again in the last.
    for (const Case& c : {Case{"first copy", nullptr, problems}, Case{"second copy", nullptr, problems},
                          Case{"under an object, where keep is refused", holder, underHolder}, Case{"once more", nullptr, problems}}) {
        EXPECT_EQ(rt->Instantiate(t, c.parent), nullptr) << c.what;
        EXPECT_EQ(ProblemsOfLastCopy(), c.expected) << c.what;
        // Checked after each failure, so objects left behind by one copy are reported under that
        // copy's name.
        EXPECT_EQ(ObjectCount(), objects) << c.what;
    }
}

}  // namespace
}  // namespace fizz
