// Input state frame by frame: what a driver feeds between frames and what each frame then reads
// for touches, mouse buttons, keys and the screen size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace fizz {
namespace {

// Touches as "<finger><phase letter>@<x>", e.g. "0B@10 1S@20".
std::string Touches(const Input& in) {
    std::string out;
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        // The letter is picked by the numeric value of the phase, so this string must follow the
        // declaration order of TouchPhase: B, M, S, E, C for Began, Moved, Stationary, Ended,
        // Canceled.
        const char* phases = "BMSEC";
        // The space goes only between touches, so a frame without touches reads as an empty
        // string, which is what the steps after a lift expect.
        if (!out.empty()) out += ' ';
        // The cast drops the fraction, so the steps feed whole numbers; 12.7 would read as 12.
        out += std::to_string(t.fingerId) + phases[static_cast<int>(t.phase)] + "@" +
               std::to_string(static_cast<int>(t.position.x));
    }
    return out;
}

// The y is fixed at 0 because Touches prints x alone.
Touch T(int finger, TouchPhase phase, float x) { return Touch{finger, phase, {x, 0.0f}}; }

using Feed = std::function<void(Input&)>;
struct Step {
    // May be nullptr, which stands for a frame before which the driver feeds nothing.
    Feed feed;             // fed before the frame
    std::string expected;  // what the frame reads
};

// One Input lives through all the steps, so each expected string depends on what the earlier steps
// fed, and a step cannot be moved or dropped without changing those after it. The read function
// turns the sampled state into text, which lets touches, buttons and keys share this loop.
void RunSteps(const std::vector<Step>& steps, const std::function<std::string(const Input&)>& read) {
    Input in;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        if (steps[i].feed) steps[i].feed(in);
        // Sampling sits between feeding and reading: what was fed becomes visible to the getters
        // here, and calling it once per step is what makes a step one frame.
        in.Sample();
        // A mismatch does not stop the run, so later frames may fail merely as a consequence of
        // the first one reported.
        EXPECT_EQ(read(in), steps[i].expected);
    }
}

TEST(Input, TouchesKeepTheirFingerFromLandingToLifting) {
    using P = TouchPhase;
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    // Each case gets a fresh Input from RunSteps, so finger ids can be reused between cases
    // without carrying anything over.
    const std::vector<Case> cases = {
        {"a held finger is stationary until it moves or lifts",
         {{[](Input& in) { in.FeedTouch(T(0, P::Began, 10)); }, "0B@10"},
          {nullptr, "0S@10"},
          {[](Input& in) { in.FeedTouch(T(0, P::Moved, 12)); }, "0M@12"},
          {nullptr, "0S@12"},
          {[](Input& in) { in.FeedTouch(T(0, P::Ended, 13)); }, "0E@13"},
          {nullptr, ""}}},
        {"a tap between two frames begins in one and ends in the next",
         {{[](Input& in) {
               // Both events arrive before a single sample. The landing is read first and the lift
               // is held back for the next frame, so code that looks for Began does not miss a
               // quick tap.
               in.FeedTouch(T(0, P::Began, 5));
               in.FeedTouch(T(0, P::Ended, 5));
           },
           "0B@5"},
          {nullptr, "0E@5"},
          {nullptr, ""}}},
        {"moves fed with the landing keep it Began and move it",
         {{[](Input& in) {
               // The two events merge into one touch: the phase comes from the landing and the
               // position from the later move, hence 0B@7 and not 0B@1 or 0M@7.
               in.FeedTouch(T(0, P::Began, 1));
               in.FeedTouch(T(0, P::Moved, 7));
           },
           "0B@7"},
          {nullptr, "0S@7"}}},
        {"a second finger lands behind the held first, which stays touch 0",
         {{[](Input& in) { in.FeedTouch(T(1, P::Began, 10)); }, "1B@10"},
          {[](Input& in) { in.FeedTouch(T(2, P::Began, 20)); }, "1S@10 2B@20"},
          {[](Input& in) { in.FeedTouch(T(1, P::Ended, 10)); }, "1E@10 2S@20"},
          {nullptr, "2S@20"}}},
        {"a cancelled touch shows once and goes",
         {{[](Input& in) { in.FeedTouch(T(3, P::Began, 1)); }, "3B@1"},
          {[](Input& in) { in.FeedTouch(T(3, P::Canceled, 2)); }, "3C@2"},
          {nullptr, ""}}},
        {"a finger that lifts and lands again shows both",
         {{[](Input& in) { in.FeedTouch(T(0, P::Began, 1)); }, "0B@1"},
          {[](Input& in) {
               // The same finger id appears in two entries for one frame, the old touch ending at
               // 1 and the new one beginning at 9. An id alone therefore does not identify a touch
               // within a frame.
               in.FeedTouch(T(0, P::Ended, 1));
               in.FeedTouch(T(0, P::Began, 9));
           },
           "0E@1 0B@9"},
          {nullptr, "0S@9"}}},
        {"a driver that feeds every finger every frame reads the same",
         {{[](Input& in) { in.FeedTouch(T(4, P::Began, 1)); }, "4B@1"},
          {[](Input& in) { in.FeedTouch(T(4, P::Stationary, 1)); }, "4S@1"},
          {[](Input& in) { in.FeedTouch(T(4, P::Moved, 3)); }, "4M@3"}}},
        {"a finger first fed moving, with no landing seen, is taken as it is",
         {{[](Input& in) { in.FeedTouch(T(5, P::Moved, 4)); }, "5M@4"}, {nullptr, "5S@4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSteps(c.steps, Touches);
    }
}

// Mouse button 0 as "D" (down this frame), "H" (held), "U" (up this frame), "-" for none.
std::string Button0(const Input& in) {
    // Each place holds its own letter or a dash, so DH- is a press, -H- a hold and --U a release.
    std::string s;
    s += in.GetMouseButtonDown(0) ? 'D' : '-';
    s += in.GetMouseButton(0) ? 'H' : '-';
    s += in.GetMouseButtonUp(0) ? 'U' : '-';
    return s + "@" + std::to_string(static_cast<int>(in.mousePosition().x));
}

TEST(Input, MouseButtonsGoDownAndUpInOneFrameEach) {
    const glm::vec2 a{30.0f, 0.0f}, b{40.0f, 0.0f};
    RunSteps({{[&](Input& in) { in.FeedMouseButton(0, true, a); }, "DH-@30"},
              {nullptr, "-H-@30"},
              {[&](Input& in) { in.FeedMouseMove(b); }, "-H-@40"},
              {[&](Input& in) { in.FeedMouseButton(0, false, b); }, "--U@40"},
              {nullptr, "---@40"},
              // A click between two frames: down, held and up in the one frame, then nothing.
              {[&](Input& in) {
                   // Unlike a tap, which spreads over two frames, a click made between frames sets
                   // all three flags in the same frame.
                   in.FeedMouseButton(0, true, a);
                   in.FeedMouseButton(0, false, a);
               },
               "DHU@30"},
              {nullptr, "---@30"}},
             Button0);
}

TEST(Input, ButtonsAndKeysAreIndependentAndUnknownOnesReadUp) {
    Input in;
    in.FeedMouseButton(1, true, {});
    in.FeedMouseButton(3, true, {});  // no such button: ignored
    in.FeedMouseButton(-1, true, {});
    in.FeedKey(Key::Space, true);
    in.Sample();
    // Buttons 0 and 2 are the neighbours of the one pressed, so a press stored under a wrong index
    // would show up here.
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    EXPECT_FALSE(in.GetMouseButtonDown(2));
    EXPECT_FALSE(in.GetMouseButton(3));
    EXPECT_FALSE(in.GetMouseButtonDown(-1));
    EXPECT_TRUE(in.GetKeyDown(Key::Space));
    EXPECT_FALSE(in.GetKeyDown(Key::D));
    // Count and the cast value below must be accepted as arguments and read as not pressed.
    EXPECT_FALSE(in.GetKeyDown(Key::Count));
    EXPECT_FALSE(in.GetKey(static_cast<Key>(200)));
}

std::string KeyD(const Input& in) {
    // The first part is made a std::string because two plain literals cannot be joined with +.
    return std::string(in.GetKeyDown(Key::D) ? "down" : "-") + (in.GetKey(Key::D) ? " held" : "");
}

TEST(Input, AKeyIsDownInTheFrameAfterItIsPressedOnly) {
    RunSteps({{[](Input& in) { in.FeedKey(Key::D, true); }, "down held"},
              {nullptr, "- held"},
              {[](Input& in) { in.FeedKey(Key::D, false); }, "-"},
              {[](Input& in) {
                   // The release is fed before the sample, yet the key still reads as held in that
                   // frame; the release takes effect in the next one, which reads "-".
                   in.FeedKey(Key::D, true);
                   in.FeedKey(Key::D, false);
               },
               "down held"},
              {nullptr, "-"}},
             KeyD);
}

TEST(Input, TheScreenSizeIsTheLastOneFedBeforeTheFrame) {
    Input in;
    in.Sample();
    EXPECT_EQ(in.screenSize(), glm::ivec2(540, 960));  // a phone held upright until told otherwise
    in.SetScreenSize({1080, 1920});
    EXPECT_EQ(in.screenSize(), glm::ivec2(540, 960));  // not before the frame samples it
    // This replaces the 1080 by 1920 size before any frame has sampled it, so that size is never
    // read.
    in.SetScreenSize({1920, 1080});
    in.Sample();
    EXPECT_EQ(in.screenSize(), glm::ivec2(1920, 1080));
}

// Notes, in each frame hook, whether a tap and a key press are seen.
class InputReader : public Behaviour {
public:
    std::vector<std::string> seen;

protected:
    // Reading inside the hook checks that Runtime::Frame samples the input before it runs Update;
    // sampled later, the press would miss the entry of frame 2.
    void Update() override {
        const Input& in = runtime().input();
        std::string s = std::to_string(time().frameCount) + ":";
        if (in.GetMouseButtonDown(0)) s += " click";
        if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began) s += " tap";
        if (in.GetKeyDown(Key::Space)) s += " space";
        seen.push_back(s);
    }
};

TEST(Input, APressFedBeforeAFrameIsSeenByThatFramesHooksOnly) {
    Runtime rt;
    ASSERT_TRUE(rt.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "input"));
    auto* reader = rt.activeScene()->CreateObject("reader").AddComponent<InputReader>();
    // A frame with nothing fed comes first and gives the entry "1:", and the two frames after the
    // press show it appearing once and then gone.
    rt.Frame(1.0f / 60.0f);
    rt.input().FeedMouseButton(0, true, {1.0f, 1.0f});
    rt.input().FeedTouch(T(0, TouchPhase::Began, 1));
    rt.input().FeedKey(Key::Space, true);
    rt.Frame(1.0f / 60.0f);
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"1:", "2: click tap space", "3:"}));
}

}  // namespace
}  // namespace fizz
