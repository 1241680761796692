// Buttons bound to operations in scene files: the load checks every binding like a reference, and
// a press runs the listeners code added, then the bound operations in list order.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz {
namespace {

// Global because the engine calls the recorder's operations with only their arguments, so they
// have no route back to the fixture. It points at the fixture's own vector while a test lives and
// owns nothing.
std::vector<std::string>* bindingJournal = nullptr;  // the running test's

// With no journal set the line is dropped, so a hook that runs while the fixture's members are
// being destroyed has nowhere to write and does no harm.
void Note(const std::string& line) {
    if (bindingJournal) bindingJournal->push_back(line);
}

// Takes every kind of argument an operation may have, and notes each call.
class BindingRecorder : public Behaviour {
public:
    // Puts the object's id in the line, so a journal with two recorders still shows which one was
    // called. The operations with an argument note just the value.
    void Ping() { Note(gameObject().fileId + " Ping"); }
    // The argument is a plain int, which is why the load turns down 1.5 and 3000000000 for it
    // before any press can happen.
    void Count(int n) { Note(fmt::format("Count {}", n)); }
    // fmt prints a whole float without a fraction, so an arg of 2 is noted as "Scale 2". The
    // binding may give an integer here although the parameter is a float.
    void Scale(float f) { Note(fmt::format("Scale {}", f)); }
    void Say(const std::string& s) { Note("Say " + s); }
    // Returns a value so that registering and calling an operation that is not void is covered as
    // well.
    int Flag(bool b) {
        Note(fmt::format("Flag {}", b));
        return 0;  // a result is dropped
    }

protected:
    // Runs when the object is switched off as well as when it is destroyed, so a test that
    // destroys a recorder has to clear the journal before it compares.
    void OnDisable() override { Note(gameObject().fileId + " disabled"); }
};

// Adds no operation of its own. It is there so that a binding can name the derived type and still
// reach Ping, which is registered on the base.
class LoudRecorder : public BindingRecorder {};

// Passed to the Runtime through its options. The names given here are the ones scene files write
// under "type" and "call". The unknown-operation message lists them in sorted order, followed by
// "enabled", which is not registered here.
void RegisterRecorders(TypeRegistry& r) {
    r.Behaviour<BindingRecorder>("Recorder")
        .Operation("Ping", &BindingRecorder::Ping)
        .Operation("Count", &BindingRecorder::Count)
        .Operation("Scale", &BindingRecorder::Scale)
        .Operation("Say", &BindingRecorder::Say)
        .Operation("Flag", &BindingRecorder::Flag);
    r.Behaviour<LoudRecorder>("LoudRecorder").Inherits<BindingRecorder>();
}

// A button on object "button" with these bindings, beside a Recorder ("rec") and a bare object ("bare").
std::string ButtonScene(const std::string& onClick, const std::string& buttonType = "Button") {
    // The button is the third object and has one behaviour, so its errors start at
    // /objects/2/behaviours/0; moving it would break the expected pointers. onClick is pasted in
    // as raw text and must itself be valid JSON. A different buttonType puts the same field on a
    // behaviour that does not have it.
    return R"({"objects": [{"id": "rec", "behaviours": [{"type": "Recorder"}]}, {"id": "bare"},
        {"id": "button", "behaviours": [{"type": ")" +
           buttonType + R"(", "fields": {"onClick": )" + onClick + "}}]}]}";
}

// Ties one journal and one Runtime to each test. Members are destroyed in reverse order, so the
// Runtime goes before the vector, and by then the destructor body has already detached the
// journal.
class ButtonBindingTest : public ::testing::Test {
protected:
    // The journal is attached in the body, after the Runtime has been built, so nothing noted
    // during its construction would reach the test.
    ButtonBindingTest() : rt(Options()) { bindingJournal = &calls; }
    ~ButtonBindingTest() override { bindingJournal = nullptr; }
    // Static because the constructor calls it while initialising rt. The validation test also
    // starts from these options and adds a content root.
    static RuntimeOptions Options() {
        RuntimeOptions options;
        options.registerTypes = RegisterRecorders;
        return options;
    }
    // A failed ASSERT leaves just this helper, not the test that called it, so the test body would
    // run on after a failed load. The first load error is printed to explain the failure.
    void Load(const std::string& scene) {
        std::vector<LoadError> errors;
        ASSERT_TRUE(rt.LoadSceneFromJson(nlohmann::json::parse(scene), "bindings.json", &errors))
            << ::testing::PrintToString(errors.empty() ? "" : errors[0].ToString());
    }
    // Dereferenced without a check, so the id must be in the loaded scene; for ButtonOf the object
    // must also carry a Button.
    GameObject& Obj(const std::string& id) { return *rt.activeScene()->FindByFileId(id); }
    Button& ButtonOf(const std::string& id) { return *Obj(id).GetComponent<Button>(); }

    std::vector<std::string> calls;
    Runtime rt;
};

// The cases share one Runtime, so they also show that a refused load leaves it able to take the
// next one. Each scene holds a single fault, and exactly one error is expected for it.
TEST_F(ButtonBindingTest, EachBrokenBindingNamesTheFileThePointerAndTheReason) {
    struct Case {
        const char* what;
        std::string scene;
        std::string expected;  // after "bindings.json: "
    };
    const std::string at = "/objects/2/behaviours/0/fields/onClick";
    // The pointer stops at the nearest thing that exists. A bad value is named by its key, as in
    // /0/arg, but a missing arg has no place of its own, so the binding /0 is named. The field
    // itself is named when the behaviour has no onClick. In the two-binding case the first is
    // good, so the error is at /1/call. The out-of-range case uses 3000000000 because an int ends
    // at 2147483647.
    const Case cases[] = {
        {"unknown target", ButtonScene(R"([{"target": "@ghost", "call": "SetActive", "arg": false}])"),
         at + "/0/target: dangling reference: no object with id \"ghost\""},
        {"target without that behaviour", ButtonScene(R"([{"target": "@bare/Recorder", "call": "Ping"}])"),
         at + "/0/target: object \"bare\" has no behaviour \"Recorder\""},
        {"target that is not a reference", ButtonScene(R"([{"target": "rec", "call": "SetActive", "arg": true}])"),
         at + "/0/target: expected a reference \"@...\", got \"rec\""},
        {"unknown operation", ButtonScene(R"([{"target": "@rec/Recorder", "call": "Explode"}])"),
         at + "/0/call: Recorder has no operation \"Explode\" (it has: Count, Flag, Ping, Say, Scale, enabled)"},
        {"a behaviour's operation on the object",
         ButtonScene(R"([{"target": "@rec/Recorder", "call": "Ping"}, {"target": "@rec", "call": "Ping"}])"),
         at + "/1/call: an object (\"@id\") has no operation \"Ping\" (it has: SetActive)"},
        {"wrong argument type", ButtonScene(R"([{"target": "@bare", "call": "SetActive", "arg": "no"}])"),
         at + "/0/arg: SetActive takes true or false, got a string"},
        {"fraction for an integer", ButtonScene(R"([{"target": "@rec/Recorder", "call": "Count", "arg": 1.5}])"),
         at + "/0/arg: Count takes an integer, got a number"},
        {"integer out of range",
         ButtonScene(R"([{"target": "@rec/Recorder", "call": "Count", "arg": 3000000000}])"),
         at + "/0/arg: integer out of range"},
        {"missing argument", ButtonScene(R"([{"target": "@bare", "call": "SetActive"}])"),
         at + "/0: SetActive needs an \"arg\" (true or false)"},
        {"argument to an operation taking none",
         ButtonScene(R"([{"target": "@rec/Recorder", "call": "Ping", "arg": 1}])"),
         at + "/0/arg: Ping takes no argument"},
        {"unknown key", ButtonScene(R"([{"target": "@rec/Recorder", "call": "Ping", "args": true}])"),
         at + "/0/args: unknown key (expected target, call, arg)"},
        {"binding that is not an object", ButtonScene(R"(["@rec/Recorder"])"),
         at + "/0: expected a binding {\"target\": \"@id\" or \"@id/TypeName\", \"call\": name}, got a string"},
        {"binding on a behaviour that is not a button",
         ButtonScene(R"([{"target": "@bare", "call": "SetActive", "arg": false}])", "Image"),
         at + ": unknown field of Image (a field of Button: on the wrong behaviour?)"},
    };
    for (const Case& c : cases) {
        std::vector<LoadError> errors;
        EXPECT_FALSE(rt.LoadSceneFromJson(nlohmann::json::parse(c.scene), "bindings.json", &errors)) << c.what;
        // Fatal, because the next line reads errors[0] and the vector could be empty.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].ToString(), "bindings.json: " + c.expected) << c.what;
    }
}

TEST_F(ButtonBindingTest, ValidateReportsABrokenBindingWithItsPointer) {
    testing::ContentFolder content;
    content.Write("game.json", R"({"scenes": ["scenes/menu.json"]})");
    content.Write("scenes/menu.json", ButtonScene(R"([{"target": "@rec/Recorder", "call": "Say", "arg": 7}])"));
    RuntimeOptions options = Options();
    options.contentRoot = content.root();
    // A second Runtime, since the fixture's own was built without a content root.
    Runtime validating(options);
    ASSERT_TRUE(validating.LoadGameConfig());
    // Index 0 is the first entry of "scenes" in game.json, so the config has to be loaded first.
    // The text begins with the full path under the content root, where a load from JSON uses the
    // name it was given.
    EXPECT_EQ(validating.ValidateScene(0),
              std::vector<std::string>{content.root() +
                                       "/scenes/menu.json: /objects/2/behaviours/0/fields/onClick/0/arg: Say takes a "
                                       "string, got an integer"});
}

TEST_F(ButtonBindingTest, APressRunsCodeListenersFirstThenTheBoundOperationsInOrder) {
    Load(R"({"objects": [
        {"id": "rec", "behaviours": [{"type": "Recorder"}]},
        {"id": "loud", "behaviours": [{"type": "LoudRecorder"}]},
        {"id": "button", "behaviours": [{"type": "Button", "fields": {"onClick": [
            {"target": "@rec/Recorder", "call": "Say", "arg": "hello"},
            {"target": "@rec/Recorder", "call": "Count", "arg": -3},
            {"target": "@rec/Recorder", "call": "Scale", "arg": 2},
            {"target": "@rec/Recorder", "call": "Flag", "arg": true},
            {"target": "@loud/LoudRecorder", "call": "Ping"},
            {"target": "@rec/Recorder", "call": "Ping"}]}}]}
    ]})");
    Button& button = ButtonOf("button");
    // The listeners are added after the load has already set up the bindings, yet they run first:
    // the order goes by kind, not by time of adding.
    button.AddListener([] { Note("first listener"); });
    button.AddListener([] { Note("second listener"); });
    EXPECT_TRUE(button.Press());
    // Calls to "loud" stand between calls to "rec", so running the bindings grouped by target
    // would give a different journal.
    EXPECT_EQ(calls, (std::vector<std::string>{"first listener", "second listener", "Say hello", "Count -3",
                                               "Scale 2", "Flag true", "loud Ping", "rec Ping"}));
    // A button that cannot be pressed reaches neither the listeners nor the bindings.
    calls.clear();
    button.interactable = false;
    EXPECT_FALSE(button.Press());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonBindingTest, ABoundTargetDestroyedBeforeThePressIsSkipped) {
    Load(R"({"objects": [
        {"id": "gone", "behaviours": [{"type": "Recorder"}]},
        {"id": "rec", "behaviours": [{"type": "Recorder"}]},
        {"id": "button", "behaviours": [{"type": "Button", "fields": {"onClick": [
            {"target": "@gone/Recorder", "call": "Ping"},
            {"target": "@gone", "call": "SetActive", "arg": false},
            {"target": "@rec/Recorder", "call": "Ping"}]}}]}
    ]})");
    Obj("gone").Destroy();
    // The frame lets the destruction take effect, so the press meets a target that is gone rather
    // than one about to go.
    rt.Frame(1.0f / 60.0f);
    calls.clear();  // the destroyed object's disabled hook
    // The press still counts as taken although two of its three bindings are skipped, one to a
    // behaviour and one to the object itself.
    EXPECT_TRUE(ButtonOf("button").Press());
    EXPECT_EQ(calls, std::vector<std::string>{"rec Ping"});
}

TEST_F(ButtonBindingTest, APanelClosesFromItsOwnButtonAndOpensFromAnotherWithNoCode) {
    Load(R"({"objects": [
        {"id": "open", "behaviours": [{"type": "Button", "fields": {"onClick": [
            {"target": "@panel", "call": "SetActive", "arg": true}]}}]},
        {"id": "panel", "behaviours": [{"type": "Recorder"}], "children": [
            {"id": "close", "behaviours": [{"type": "Button", "fields": {"onClick": [
                {"target": "@panel", "call": "SetActive", "arg": false}]}}]},
            {"id": "mute", "behaviours": [{"type": "Button", "fields": {"onClick": [
                {"target": "@panel/Recorder", "call": "enabled", "arg": false}]}}]}
        ]}
    ]})");
    rt.Frame(1.0f / 60.0f);
    GameObject& panel = Obj("panel");
    EXPECT_TRUE(ButtonOf("close").Press());
    EXPECT_FALSE(panel.activeSelf());
    // Closing the panel disables its recorder once, and the journal holds nothing else because
    // SetActive is not a recorder operation.
    EXPECT_EQ(calls, std::vector<std::string>{"panel disabled"});
    // Closed with the panel, its own button takes no further press.
    EXPECT_FALSE(ButtonOf("close").Press());
    // This button lies outside the panel, so it stays pressable while the panel is closed.
    // Reopening is also what makes "mute" pressable below.
    EXPECT_TRUE(ButtonOf("open").Press());
    EXPECT_TRUE(panel.activeSelf());
    // "enabled" switches off the behaviour alone: the recorder goes off while its object, and so
    // the panel, stays active.
    EXPECT_TRUE(ButtonOf("mute").Press());
    EXPECT_FALSE(panel.GetComponent<BindingRecorder>()->enabled());
    EXPECT_TRUE(panel.activeSelf());
}

TEST_F(ButtonBindingTest, EachTemplateCopysButtonClosesItsOwnCopy) {
    Load(R"({"objects": [],
        "templates": {"Dialog": {"id": "dialog", "children": [
            {"id": "close", "behaviours": [{"type": "Button", "fields": {"onClick": [
                {"target": "@dialog", "call": "SetActive", "arg": false}]}}]}]}}})");
    const Template* dialog = rt.activeScene()->FindTemplate("Dialog");
    ASSERT_NE(dialog, nullptr);
    GameObject* first = rt.Instantiate(*dialog);
    GameObject* second = rt.Instantiate(*dialog);
    ASSERT_TRUE(first && second);
    // Child 0 is the "close" button. Both copies were made from one "@dialog" binding, so the
    // second staying open shows that the reference was resolved within each copy.
    EXPECT_TRUE(first->transform().GetChild(0)->gameObject().GetComponent<Button>()->Press());
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
}

}  // namespace
}  // namespace fizz
