// Scene files: every kind of load error names the file, the JSON pointer and the reason, all
// errors of a file are reported, template copies are self-contained and assets are shared.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz {
namespace {

// The values leave a gap at 1, so a case can give a number that lies between two valid ones and
// still has no name: "mode": 1 must fail.
enum class ProbeMode { Still = 0, Moving = 2 };

// An asset that can point to another asset through next. This lets an asset read from its own file
// name one declared in the scene.
class ProbeData : public Asset {
public:
    int value = 0;
    ProbeData* next = nullptr;
};

// Holds one field for each kind of value the tests put in a scene file: integer, float, enum,
// object and behaviour references, an asset, a list of assets and a template. The initial values
// stand when the JSON leaves a field out.
class Probe : public Behaviour {
public:
    // The one field registered as required, which is why the cases about other fields also carry
    // "count": 1: without it they would report a second problem.
    int count = 0;
    float ratio = 0.0f;
    ProbeMode mode = ProbeMode::Still;
    // Written "@id" in JSON, while peer below is written "@id/Probe", naming the object and the
    // behaviour on it.
    Ref<GameObject> target;
    Ref<Probe> peer;
    ProbeData* data = nullptr;
    std::vector<ProbeData*> list;
    // Points to the template itself, not to a copy of it; written "template:name" in JSON.
    const Template* spawn = nullptr;
};

// Passed to the runtime as its registerTypes option. The names given here are the ones the JSON
// uses and the error messages repeat, so renaming one means changing the expected texts as well.
void RegisterProbes(TypeRegistry& r) {
    // The messages list the names in this order: "expected one of Still, Moving".
    r.Enum<ProbeMode>({{"Still", ProbeMode::Still}, {"Moving", ProbeMode::Moving}});
    r.Asset<ProbeData>("ProbeData").Field("value", &ProbeData::value).Field("next", &ProbeData::next);
    r.Behaviour<Probe>("Probe")
        .Field("count", &Probe::count, FieldRule::Required)
        .Field("ratio", &Probe::ratio)
        .Field("mode", &Probe::mode)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("data", &Probe::data)
        .Field("list", &Probe::list)
        .Field("spawn", &Probe::spawn);
}

// One object carrying a Probe with these fields.
std::string ProbeScene(const std::string& fields) {
    // The text is pasted in unescaped, so it must be a complete JSON object such as {"count": 1}.
    // Its fields then sit at /objects/0/behaviours/0/fields, the prefix the expected pointers are
    // built on.
    return R"({"objects": [{"id": "p", "behaviours": [{"type": "Probe", "fields": )" + fields + "}]}]}";
}

// Gives every test a content folder with a few prepared asset and template files, most of them
// broken in one way each. A scene meets such a file only when it names it, directly or through
// another file or template, so the broken ones do not disturb tests that leave them alone.
class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        // Breaks off before the value of "type", so this is a syntax error.
        content.Write("assets/broken.json", "{\"type\": ");
        // Names an asset that has no file of its own here: "shared" resolves only when the scene
        // that uses this file declares it under its own assets.
        content.Write("assets/fromfile.json",
                      R"({"type": "ProbeData", "fields": {"value": 5, "next": "asset:shared"}})");
        // A valid asset outside assets/: a name climbing out of the folder must not reach it.
        content.Write("secret.json", R"({"type": "ProbeData", "fields": {"value": 1}})");
        // Valid JSON whose fault lies one level deeper, in the behaviour type. The error must
        // therefore name this file, not the scene that led to it.
        content.Write("templates/inner.json", R"({"behaviours": [{"type": "Nope"}]})");
        content.Write("assets/huge.json", R"({"type": "ProbeData", "fields": {"value": 1e400}})");
        content.Write("templates/huge.json", R"({"behaviours": [{"type": "Probe", "fields": {"ratio": -2e308}}]})");
    }
    // A runtime over a game whose scene list is exactly these files.
    std::unique_ptr<Runtime> MakeRuntime(const std::vector<std::string>& scenes) {
        // An explicit array, because a default json would be written as null if there were no
        // scenes.
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < scenes.size(); ++i) {
            std::string file = "scenes/s" + std::to_string(i) + ".json";
            content.Write(file, scenes[i]);
            list.push_back(file);
        }
        // Written after the loop, when the list is complete, and before LoadGameConfig reads it.
        content.Write("game.json", nlohmann::json{{"scenes", list}}.dump());
        RuntimeOptions options;
        options.contentRoot = content.root();
        options.registerTypes = RegisterProbes;
        auto rt = std::make_unique<Runtime>(options);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // so cannot stand in a function that returns one.
        EXPECT_TRUE(rt->LoadGameConfig());
        return rt;
    }
    // A member of the fixture, so the folder outlives the runtimes the tests hold as locals.
    testing::ContentFolder content;
};

// Puts every case into one game as a scene of its own and validates them one by one. Each scene is
// written to hold a single fault, so a case fails both when its error is missing and when a second
// one turns up. A new case must keep to that.
TEST_F(SceneLoaderTest, EachErrorNamesTheFileThePointerAndTheReason) {
    struct Case {
        const char* what;
        std::string scene;
        std::string
            expected;  // the one problem, after "<content>/scenes/sN.json: " unless it names another file
    };
    // Where ProbeScene puts the fields of its only behaviour.
    const std::string probe = "/objects/0/behaviours/0/fields";
    const Case cases[] = {
        {"unknown type", R"({"objects": [{"behaviours": [{"type": "Nope"}]}]})",
         "/objects/0/behaviours/0/type: unknown behaviour type \"Nope\""},
        {"unknown field", ProbeScene(R"({"count": 1, "nope": 2})"), probe + "/nope: unknown field of Probe"},
        {"missing required field", ProbeScene("{}"), probe + ": missing required field \"count\" of Probe"},
        {"wrong JSON type", ProbeScene(R"({"count": "three"})"),
         probe + "/count: expected an integer, got a string"},
        {"unknown object key", R"({"objects": [{"id": "a", "colour": "red"}]})",
         "/objects/0/colour: unknown key"},
        {"dangling object", ProbeScene(R"({"count": 1, "target": "@ghost"})"),
         probe + "/target: dangling reference: no object with id \"ghost\""},
        {"dangling behaviour",
         R"({"objects": [{"id": "a"}, {"behaviours": [{"type": "Probe", "fields": {"count": 1, "peer": "@a/Probe"}}]}]})",
         "/objects/1/behaviours/0/fields/peer: object \"a\" has no behaviour \"Probe\" of the field's type"},
        {"dangling asset", ProbeScene(R"({"count": 1, "data": "asset:missing"})"),
         probe + "/data: dangling reference: no asset \"missing\" in this file or in assets/missing.json"},
        {"dangling template", ProbeScene(R"({"count": 1, "spawn": "template:missing"})"),
         probe +
             "/spawn: dangling reference: no template \"missing\" in this file or in templates/missing.json"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id: duplicate id \"a\""},
        {"broken JSON", R"({"objects": [ {"id": )", "/: is not valid JSON"},
        {"asset name leaving the folder", ProbeScene(R"({"count": 1, "data": "asset:../secret"})"),
         probe + "/data: \"../secret\" is not a valid asset name (letters, digits, _ - . only)"},
        {"template name with a folder", ProbeScene(R"({"count": 1, "spawn": "template:sub/inner"})"),
         probe + "/spawn: \"sub/inner\" is not a valid template name (letters, digits, _ - . only)"},
        {"declared asset with a bad name", R"({"objects": [], "assets": {"a/b": {"type": "ProbeData"}}})",
         "/assets/a~1b: \"a/b\" is not a valid asset name (letters, digits, _ - . only)"},
        {"asset file that is not JSON", ProbeScene(R"({"count": 1, "data": "asset:broken"})"),
         "@assets/broken.json: /: is not valid JSON"},
        {"template named only by a template",
         R"({"objects": [], "templates": {"T": {"behaviours": [{"type": "Probe", "fields": {"count": 1, "spawn": "template:inner"}}]}}})",
         "@templates/inner.json: /behaviours/0/type: unknown behaviour type \"Nope\""},
        {"enum number without a name", ProbeScene(R"({"count": 1, "mode": 1})"),
         probe + "/mode: no value 1 in this enum"},
        {"enum name unknown", ProbeScene(R"({"count": 1, "mode": "Sideways"})"),
         probe + "/mode: unknown value \"Sideways\" (expected one of Still, Moving)"},
        {"float out of range", ProbeScene(R"({"count": 1, "ratio": 1e39})"),
         probe + "/ratio: number out of range"},
        {"integer out of range", ProbeScene(R"({"count": 3000000000})"),
         probe + "/count: integer out of range"},
        // Beyond what a double holds: a load error at the number, in the scene and in the files it names.
        {"number beyond a double", ProbeScene(R"({"count": 1, "list": [1, 2e400]})"),
         probe + "/list/1: the number 2e400 is beyond the range of a double"},
        {"asset file with a number beyond a double", ProbeScene(R"({"count": 1, "data": "asset:huge"})"),
         "@assets/huge.json: /fields/value: the number 1e400 is beyond the range of a double"},
        {"template file with a number beyond a double", ProbeScene(R"({"count": 1, "spawn": "template:huge"})"),
         "@templates/huge.json: /behaviours/0/fields/ratio: the number -2e308 is beyond the range of a double"},
        {"fill amount above 1",
         R"({"objects": [{"behaviours": [{"type": "Image", "fields": {"fillAmount": 1.5}}]}]})",
         "/objects/0/behaviours/0/fields/fillAmount: 1.5 is outside 0 to 1"},
        {"unknown layer", R"({"objects": [{"layer": "Sky"}]})",
         "/objects/0/layer: unknown layer \"Sky\" (see layers in game.json)"},
    };
    std::vector<std::string> scenes;
    // Keeps the order of the table, so case i is scene i and file scenes/si.json.
    for (const Case& c : cases) scenes.push_back(c.scene);
    auto rt = MakeRuntime(scenes);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A leading "@" marks a problem in another file: "@assets/broken.json: /: ..." becomes
        // "<content>/assets/broken.json: /: ...". Without it the scene's own file is put in front,
        // so the first case expects "<content>/scenes/s0.json: /objects/0/behaviours/0/type: ...".
        std::string expected =
            c.expected[0] == '@' ? content.root() + "/" + c.expected.substr(1)
                                 : content.root() + "/scenes/s" + std::to_string(i) + ".json: " + c.expected;
        auto problems = rt->ValidateScene(static_cast<int>(i));
        // Fatal, since the next check reads problems[0], which an empty list does not have.
        ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << ::testing::PrintToString(problems);
        // Looks for the expected text inside the message instead of comparing the whole, because
        // some cases give only the beginning: after "is not valid JSON" come the parser's own
        // details.
        EXPECT_NE(problems[0].find(expected), std::string::npos)
            << c.what << ": " << problems[0] << "\nexpected: " << expected;
    }
}

// One scene with six faults spread over objects, behaviour fields and assets. A fault in one place
// must not stop the reading of the others: the object with the duplicate id still has its fields
// checked.
TEST_F(SceneLoaderTest, EveryErrorOfAFileIsReportedNotOnlyTheFirst) {
    auto rt = MakeRuntime({R"({
        "objects": [
            {"id": "a", "behaviours": [{"type": "Nope"}]},
            {"id": "a", "behaviours": [{"type": "Probe", "fields": {"nope": 1, "target": "@ghost"}}]}
        ],
        "assets": {"d": {"type": "ProbeData", "fields": {"value": "x"}}}
    })"});
    std::string file = content.root() + "/scenes/s0.json: ";
    // The order counts too. Within the second object the unknown field and the dangling reference
    // come before the missing "count", and the scene's own assets come last.
    std::vector<std::string> expected = {
        file + "/objects/0/behaviours/0/type: unknown behaviour type \"Nope\"",
        file + "/objects/1/id: duplicate id \"a\"",
        file + "/objects/1/behaviours/0/fields/nope: unknown field of Probe",
        file + "/objects/1/behaviours/0/fields/target: dangling reference: no object with id \"ghost\"",
        file + "/objects/1/behaviours/0/fields: missing required field \"count\" of Probe",
        file + "/assets/d/fields/value: expected an integer, got a string",
    };
    EXPECT_EQ(rt->ValidateScene(0), expected);
    // The same scene must be refused on loading as well, leaving no scene active.
    EXPECT_FALSE(rt->LoadScene(0));
    EXPECT_EQ(rt->activeScene(), nullptr);
}

// Copies a template twice. The root's Probe refers to the child inside the template, and the
// child's Probe refers to "anchor" in the scene, so both ways of resolving an id are covered.
TEST_F(SceneLoaderTest, ATemplateCopyIsFreshAndItsReferencesStayInsideIt) {
    auto rt = MakeRuntime({R"({
        "objects": [{"id": "anchor"}],
        "templates": {"T": {"id": "root", "name": "Copy",
            "behaviours": [{"type": "Probe", "fields": {"count": 1, "target": "@child", "peer": "@child/Probe", "list": []}}],
            "children": [{"id": "child", "behaviours": [{"type": "Probe", "fields": {"count": 2, "target": "@anchor"}}]}]}}
    })"});
    ASSERT_TRUE(rt->LoadScene(0));
    const Template* t = rt->activeScene()->FindTemplate("T");
    ASSERT_NE(t, nullptr);
    GameObject* first = rt->Instantiate(*t);
    GameObject* second = rt->Instantiate(*t);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // Looked up once, because both copies must refer to this same object.
    GameObject* anchor = rt->activeScene()->FindByFileId("anchor");
    for (GameObject* copy : {first, second}) {
        Probe* p = copy->GetComponent<Probe>();
        // Held by reference, so that the address compared below is that of the copy's own child.
        GameObject& child = copy->transform().GetChild(0)->gameObject();
        EXPECT_EQ(p->target.get(), &child);
        EXPECT_EQ(p->peer.get(), child.GetComponent<Probe>());
        // The root has 1 here, so 2 shows that the child kept its own values.
        EXPECT_EQ(child.GetComponent<Probe>()->count, 2);
        EXPECT_EQ(child.GetComponent<Probe>()->target.get(), anchor);  // outside the fragment: the scene's
        EXPECT_TRUE(p->isActiveAndEnabled());
    }
    // The loop checks each copy against itself only; this shows that the two do not share a child.
    EXPECT_NE(&first->transform().GetChild(0)->gameObject(), &second->transform().GetChild(0)->gameObject());
}

// Names two assets from two objects, in single fields and in lists, in opposite order. One is
// declared in the scene and one comes from assets/fromfile.json; each must exist once however
// often it is named.
TEST_F(SceneLoaderTest, AnAssetNamedByManyListsIsOneSharedObject) {
    auto rt = MakeRuntime({R"({
        "objects": [
            {"behaviours": [{"type": "Probe", "fields": {"count": 1, "data": "asset:shared", "list": ["asset:shared", "asset:fromfile"]}}]},
            {"behaviours": [{"type": "Probe", "fields": {"count": 1, "data": "asset:fromfile", "list": ["asset:fromfile", "asset:shared"]}}]}
        ],
        "assets": {"shared": {"type": "ProbeData", "fields": {"value": 3}}}
    })"});
    ASSERT_TRUE(rt->LoadScene(0));
    auto probes = rt->activeScene()->FindObjectsOfType<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    // Relies on the probes being returned in the order of the scene file: the first object's data
    // is "asset:shared", the second's "asset:fromfile".
    ProbeData* shared = probes[0]->data;
    ProbeData* fromFile = probes[1]->data;
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(fromFile, nullptr);
    // The values 3 and 5 tell the two assets apart and show which source each was read from.
    EXPECT_EQ(shared->value, 3);
    EXPECT_EQ(fromFile->value, 5);
    // Compares pointers, so another ProbeData with an equal value would not pass. The order of the
    // lists must be kept as well.
    EXPECT_EQ(probes[0]->list, (std::vector<ProbeData*>{shared, fromFile}));
    EXPECT_EQ(probes[1]->list, (std::vector<ProbeData*>{fromFile, shared}));
    EXPECT_EQ(fromFile->next, shared);  // an asset file naming an asset of the scene
}

}  // namespace
}  // namespace fizz
