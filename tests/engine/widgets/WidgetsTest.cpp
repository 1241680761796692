// Widget state as the game sets it: labels, images, buttons, sliders and opacity groups on
// screen-space and world-space canvases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"

namespace fizz {
namespace {

// Every test gets a fresh fixture and so a freshly loaded scene; a test may disable groups or
// clear listeners without restoring them.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The button has an opacity group of its own below the panel's, which gives two levels to
        // multiply. "stray" has no canvas above it, and "tag" sits on the world-space one.
        ASSERT_TRUE(rt.LoadSceneFromJson(nlohmann::json::parse(R"({"objects": [
            {"id": "hud", "behaviours": [{"type": "Canvas"}], "children": [
                {"id": "panel", "behaviours": [{"type": "OpacityGroup", "fields": {"alpha": 0.5}}], "children": [
                    {"id": "label", "behaviours": [{"type": "Label", "fields": {"text": "Hi", "color": "#FF000080",
                                                     "anchor": [0, 1], "position": [10, -20], "size": [300, 60]}}]},
                    {"id": "bar", "behaviours": [{"type": "Image", "fields": {"sprite": "bar", "color": [0, 1, 0],
                                                   "fillAmount": 0.25}}]},
                    {"id": "button", "behaviours": [{"type": "Button"}, {"type": "OpacityGroup", "fields": {"alpha": 0.5}}]},
                    {"id": "slider", "behaviours": [{"type": "Slider", "fields": {"minValue": 10, "maxValue": 20, "value": 15}}]}
                ]}
            ]},
            {"id": "world", "behaviours": [{"type": "Canvas", "fields": {"mode": "WorldSpace"}}], "children": [
                {"id": "tag", "behaviours": [{"type": "Label", "fields": {"text": "$5"}}]}
            ]},
            {"id": "stray", "behaviours": [{"type": "Image"}]}
        ]})"),
                                         "widgets"));
    }
    // Dereferences both lookups unchecked, so the object must exist and carry a T.
    template <class T>
    T& Get(const std::string& id) {
        return *rt.activeScene()->FindByFileId(id)->GetComponent<T>();
    }
    Runtime rt;
};

TEST_F(WidgetsTest, FieldsAndCanvasesComeFromTheSceneFile) {
    Label& label = Get<Label>("label");
    EXPECT_EQ(label.text, "Hi");
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_EQ(label.color, glm::vec4(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(label.anchor, glm::vec2(0, 1));
    EXPECT_EQ(label.position, glm::vec2(10, -20));
    EXPECT_EQ(label.size, glm::vec2(300, 60));
    EXPECT_EQ(Get<Image>("bar").color, glm::vec4(0, 1, 0, 1));  // no alpha: opaque
    EXPECT_EQ(Get<Image>("bar").sprite, "bar");
    EXPECT_EQ(Get<Image>("bar").fillAmount, 0.25f);
    EXPECT_EQ(label.canvas()->mode, Canvas::Mode::ScreenSpace);
    EXPECT_EQ(Get<Label>("tag").canvas()->mode, Canvas::Mode::WorldSpace);
    EXPECT_EQ(Get<Image>("stray").canvas(), nullptr);
    // Opacity multiplies down the groups; a disabled group no longer counts.
    EXPECT_FLOAT_EQ(label.EffectiveOpacity(), 0.5f);
    // The button's own group counts too: 0.5 from the panel times 0.5 of its own.
    EXPECT_FLOAT_EQ(Get<Button>("button").EffectiveOpacity(), 0.25f);
    Get<OpacityGroup>("panel").SetEnabled(false);
    // The label has no group of its own, so with the panel's disabled nothing is left to multiply
    // and it is fully opaque.
    EXPECT_FLOAT_EQ(label.EffectiveOpacity(), 1.0f);
}

TEST_F(WidgetsTest, FillAmountAndSliderValueStayInTheirRanges) {
    struct Case {
        float set, read;
    };
    // NaN needs its own case because it compares false with both bounds, so an ordinary clamp
    // would pass it through. Here it has to read as 0.
    const Case fills[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f},
                          {1.0f, 1.0f},  {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    Image& bar = Get<Image>("bar");
    for (const Case& c : fills) {
        bar.SetFillAmount(c.set);
        EXPECT_EQ(bar.fillAmount, c.read) << "fill " << c.set;
    }
    // The scene sets the slider's range to 10 to 20, so 5 is raised to 10 and 25 is cut to 20,
    // while 12.5 is kept.
    const Case values[] = {{5.0f, 10.0f}, {12.5f, 12.5f}, {25.0f, 20.0f}};
    Slider& slider = Get<Slider>("slider");
    EXPECT_EQ(slider.value, 15.0f);
    for (const Case& c : values) {
        slider.SetValue(c.set);
        EXPECT_EQ(slider.value, c.read) << "value " << c.set;
    }
    // The last value set was cut to 20, so the normalized value is (20 - 10) / (20 - 10) = 1.
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
}

TEST_F(WidgetsTest, APressRunsTheListenersInOrderEvenWhenOneClearsThem) {
    Button& button = Get<Button>("button");
    std::vector<std::string> calls;
    button.AddListener([&] { calls.push_back("first"); });
    // Changes the listener list from inside a call made by the press, both by emptying it and by
    // adding to it. A loop running directly over the live list would lose "third" or be left with
    // a broken iterator.
    button.AddListener([&] {
        calls.push_back("second clears");
        button.RemoveAllListeners();
        button.AddListener([&] { calls.push_back("added during the press"); });
    });
    button.AddListener([&] { calls.push_back("third"); });
    EXPECT_TRUE(button.Press());
    // The press runs the listeners it started with; the changes count from the next press.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second clears", "third"}));
    calls.clear();
    // The second press sees the list as the first one left it: the three original listeners are
    // gone and one new one remains.
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(calls, (std::vector<std::string>{"added during the press"}));
}

TEST_F(WidgetsTest, APressReachesNoListenerWhenTheButtonCannotTakeIt) {
    Button& button = Get<Button>("button");
    int presses = 0;
    button.AddListener([&] { ++presses; });
    // Each case pairs a way to block the button with its undoing, so the table's order does not
    // matter.
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
    };
    // The group of the parent panel, not the one on the button, so the last two cases show that a
    // group above is able to stop a press.
    OpacityGroup& panel = Get<OpacityGroup>("panel");
    GameObject& object = button.gameObject();
    const Case cases[] = {
        {"not interactable", [&] { button.interactable = false; }, [&] { button.interactable = true; }},
        {"inactive", [&] { object.SetActive(false); }, [&] { object.SetActive(true); }},
        {"disabled", [&] { button.SetEnabled(false); }, [&] { button.SetEnabled(true); }},
        {"group not interactable", [&] { panel.interactable = false; }, [&] { panel.interactable = true; }},
        {"group lets taps through", [&] { panel.blocksRaycasts = false; },
         [&] { panel.blocksRaycasts = true; }},
    };
    for (const Case& c : cases) {
        c.block();
        EXPECT_FALSE(button.Press()) << c.what;
        c.unblock();
        // Pressing again after the undoing proves that the case's own block was the cause, and
        // that it leaves nothing behind for the next case.
        EXPECT_TRUE(button.Press()) << c.what;
    }
    // One press per case gets through, five in all. A blocked press that returned false but still
    // called the listener would raise the count above that.
    EXPECT_EQ(presses, static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace fizz
