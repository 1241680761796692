// Scripts of timed input: when each event fires, and what a broken script reports.
#include <gtest/gtest.h>

#include "apps/client/drive/InputScript.h"

namespace fizz::client {
namespace {

// Parsed at 60 frames a second. Events keep the order they have in the script: the one for frame 7
// stays last although it fires before two others.
TEST(InputScript, EventsFireInTheFirstFrameThatReachesTheirTime) {
    InputScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(InputScript::Parse("s.json", R"({"events": [
        {"at": 0, "tap": [10, 20]},
        {"at": 0.5, "press": "buyButton"},
        {"at": 0.51, "key": "Space"},
        {"frame": 7, "key": "D"}]})",
                                   60.0, script, errors))
        << errors.front();
    // Fatal, because the checks below index all four events.
    ASSERT_EQ(script.events().size(), 4u);
    // Frame k ends at (k + 1) / 60 s: 0.5 s is reached by frame 29, 0.51 s by frame 30.
    EXPECT_EQ(script.events()[0].frame, 0);
    EXPECT_EQ(script.events()[1].frame, 29);
    // 0.51 s falls between the end of frame 29 (0.5 s) and that of frame 30 (31 / 60 = 0.517 s),
    // so the event waits for the later frame.
    EXPECT_EQ(script.events()[2].frame, 30);
    EXPECT_EQ(script.events()[3].frame, 7);
    EXPECT_EQ(script.events()[0].point, glm::vec2(10, 20));
    EXPECT_EQ(script.events()[1].objectId, "buyButton");
    EXPECT_EQ(script.events()[3].key, Key::D);
    EXPECT_EQ(script.EventsAt(29).size(), 1u);
    // An event belongs to its own frame alone: the tap of frame 0 is not handed out again in frame
    // 1.
    EXPECT_TRUE(script.EventsAt(1).empty());
}

// Each case pairs a script with the full list of messages it must give. The last one holds two
// broken events and expects three messages, so parsing has to carry on past the first problem,
// both across events and within one.
TEST(InputScript, BrokenScriptsReportEveryProblem) {
    const struct {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"[", {"s.json: /: not valid JSON"}},
        {R"({"taps": []})", {"s.json: /events: expected an array of events"}},
        {R"({"events": [{"tap": [1, 2]}]})", {"s.json: /events/0: needs \"at\" (seconds) or \"frame\""}},
        {R"({"events": [{"at": -1, "tap": [1, 2]}]})", {"s.json: /events/0/at: expected seconds from 0 to 10000000"}},
        // Beyond any frame number, and beyond a float: refused, never converted.
        {R"({"events": [{"at": 1e300, "tap": [1, 2]}]})", {"s.json: /events/0/at: expected seconds from 0 to 10000000"}},
        {R"({"events": [{"at": 1, "tap": [1e300, 2]}]})", {"s.json: /events/0/tap: expected [x, y] in pixels"}},
        {R"({"events": [{"at": 1e400, "tap": [1, 2]}]})", {"s.json: /events/0/at: the number 1e400 is beyond the range of a double"}},
        {R"({"events": [{"at": 1, "tap": [1, 2], "key": "A"}]})", {"s.json: /events/0: needs exactly one of \"tap\", \"press\" or \"key\""}},
        {R"({"events": [{"at": 1, "key": "F13"}, {"frame": 2.5, "tap": "here"}]})",
         {"s.json: /events/0/key: expected a key name such as \"Space\" or \"D\"", "s.json: /events/1/frame: expected a frame number >= 0",
          "s.json: /events/1/tap: expected [x, y] in pixels"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new script and error list for each case, so messages from one cannot show up in the
        // next.
        InputScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(InputScript::Parse("s.json", c.text, 60.0, script, errors));
        // Whole lists are compared, so an extra message, a missing one or a different order fails
        // as well as a changed wording.
        EXPECT_EQ(errors, c.messages);
    }
}

}  // namespace
}  // namespace fizz::client
