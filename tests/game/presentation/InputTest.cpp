// Taps on the world (touch and mouse as two sources, the first touch in its first frame only,
// hits and misses, any layer) and the drag along the world depth axis with its clamp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/IClickable.h"
#include "game/presentation/InputHandler.h"
#include "game/presentation/TargetMovementManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;
// The camera sits on the z axis looking along +z; the screen's centre looks at the box.
const glm::vec2 kOnBox{270.0f, 480.0f};
// A point near the screen's corner, far enough from the centre for the ray to pass the lid; every
// row that expects a miss rests on that.
const glm::vec2 kInputOnSky{10.0f, 10.0f};

// A world object that reacts to taps, as unlockers and the rich visitor do.
class TapTarget : public Behaviour, public IClickable {
public:
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

// Adds TapTarget to the game's own types, since the scene names it as a behaviour and only this
// test file defines it.
void RegisterInputTestTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<TapTarget>("TapTarget");
}

// The collider sits on the child "lid", one unit nearer the camera than "box", so a report naming
// the parent instead of the collider's own object would show up. The clamp of -12 to 8 on "target"
// gives the bounds that the drag test expects.
json TapScene(bool withCamera = true) {
    json objects = json::parse(R"([
      {"id": "ui", "behaviours": [{"type": "InputHandler"}]},
      {"id": "box", "transform": {"position": [0, 0, 0]},
       "children": [{"id": "lid", "transform": {"position": [0, 0, -1]},
                     "behaviours": [{"type": "BoxCollider"}, {"type": "TapTarget"}]}]},
      {"id": "target", "transform": {"position": [1, 2, 3]},
       "behaviours": [{"type": "TargetMovementManager", "fields": {"clampRatioMin": -12, "clampRatioMax": 8}}]}
    ])");
    if (withCamera)
        objects.push_back(
            json::parse(R"({"id": "cam", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
                                           "behaviours": [{"type": "Camera"}]})"));
    // The braces hold one pair whose first element is a string, so nlohmann::json builds an object
    // with the key "objects", not an array.
    return {{"objects", objects}};
}

class InputTest : public ::testing::Test {
protected:
    // Builds a fresh runtime and scene, and may be called several times in one test. Pointers
    // taken from the scene before the call are stale afterwards; handler is looked up again here,
    // but tapped keeps its entries. A failed ASSERT leaves only this method, not the test that
    // called it.
    void Load(bool withCamera = true) {
        rt.reset();
        RuntimeOptions options;
        options.registerTypes = RegisterInputTestTypes;
        rt = std::make_unique<Runtime>(options);
        ASSERT_TRUE(test::LoadScene(*rt, TapScene(withCamera), "input"));
        handler = test::Find<InputHandler>(*rt, "ui");
        // Made with the number 0; the test that adds a second handler for the same owner passes 1
        // to keep the two apart.
        handler->onClickObj.Subscribe(
            Handler<GameObject*>::Make(this, 0, [this](GameObject* o) { tapped.push_back(o); }));
        rt->Frame(test::kFrameStep);
    }
    // Looks the object up at each call, so it stays correct after another Load.
    GameObject* Lid() { return rt->activeScene()->FindByFileId("lid"); }

    std::unique_ptr<Runtime> rt;
    InputHandler* handler = nullptr;
    std::vector<GameObject*> tapped;
};

// Each row runs in its own scene and feeds at most one touch and one mouse press into the same
// frame. The expected count is the sum of both sources: a touch that begins and a press, both on
// the box, give 1 + 1 = 2, while a moving touch with a press gives 0 + 1 = 1.
TEST_F(InputTest, TouchAndMouseAreTwoSourcesAndOnlyAFirstTouchInItsFirstFrameTaps) {
    struct Case {
        const char* name;
        bool touch;
        // Read only when touch is true; the mouse-only row has to name a phase but never feeds it.
        TouchPhase phase;
        bool mouseDown;
        glm::vec2 where;
        int layer;
        size_t reports;
    };
    const Case cases[] = {
        {"touch lands on the box", true, TouchPhase::Began, false, kOnBox, 0, 1},
        {"touch moves over the box", true, TouchPhase::Moved, false, kOnBox, 0, 0},
        {"touch held on the box", true, TouchPhase::Stationary, false, kOnBox, 0, 0},
        {"touch lifts off the box", true, TouchPhase::Ended, false, kOnBox, 0, 0},
        {"touch cancelled over the box", true, TouchPhase::Canceled, false, kOnBox, 0, 0},
        {"mouse press on the box", false, TouchPhase::Began, true, kOnBox, 0, 1},
        {"one tap seen as touch and mouse: reported twice", true, TouchPhase::Began, true, kOnBox, 0, 2},
        {"mouse press while a touch moves", true, TouchPhase::Moved, true, kOnBox, 0, 1},
        {"touch lands on the sky", true, TouchPhase::Began, false, kInputOnSky, 0, 0},
        {"touch and mouse on the sky", true, TouchPhase::Began, true, kInputOnSky, 0, 0},
        {"any layer is tested", true, TouchPhase::Began, true, kOnBox, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapped.clear();
        Load();
        // Set after loading, so the row with layer 5 differs from the double tap on layer 0 in
        // nothing else and must give the same 2 reports.
        Lid()->layer = c.layer;
        if (c.touch) rt->input().FeedTouch({0, c.phase, c.where});
        if (c.mouseDown) rt->input().FeedMouseButton(0, true, c.where);
        rt->Frame(test::kFrameStep);
        ASSERT_EQ(tapped.size(), c.reports);
        for (GameObject* o : tapped) EXPECT_EQ(o, Lid());  // the collider's own object
    }
}

// Finger 7 goes down on the sky and stays there while finger 8 lands on the box, so the only touch
// that could hit is never the first one. Once both are lifted, finger 9 lands alone and must count
// once, however long it is held.
TEST_F(InputTest, AHeldFingerTapsOnceAndASecondFingerNever) {
    Load();
    rt->input().FeedTouch({7, TouchPhase::Began, kInputOnSky});
    rt->Frame(test::kFrameStep);
    for (int frame = 0; frame < 30; ++frame) {
        rt->input().FeedTouch({7, TouchPhase::Stationary, kInputOnSky});
        // Finger 8 has its Began phase in frame 0, on the box; a handler that looked at more than
        // the first touch would report it there.
        rt->input().FeedTouch({8, frame == 0 ? TouchPhase::Began : TouchPhase::Stationary, kOnBox});
        rt->Frame(test::kFrameStep);
    }
    EXPECT_TRUE(tapped.empty());
    // Both fingers have to end before finger 9 lands, or it would not be the first touch.
    rt->input().FeedTouch({7, TouchPhase::Ended, kInputOnSky});
    rt->input().FeedTouch({8, TouchPhase::Ended, kOnBox});
    rt->Frame(test::kFrameStep);

    rt->input().FeedTouch({9, TouchPhase::Began, kOnBox});
    rt->Frame(test::kFrameStep);
    for (int frame = 0; frame < 30; ++frame) {
        rt->input().FeedTouch({9, TouchPhase::Stationary, kOnBox});
        rt->Frame(test::kFrameStep);
    }
    EXPECT_EQ(tapped.size(), 1u);
}

TEST_F(InputTest, ASubscriberReachesTheTappedObjectsClickable) {
    Load();
    handler->onClickObj.Subscribe(Handler<GameObject*>::Make(this, 1, [](GameObject* o) {
        // The event carries only the object, so the subscriber finds the interface itself; the
        // check covers tapped objects that have a collider but no IClickable.
        if (auto* clickable = o->GetComponent<IClickable>()) clickable->OnClick();
    }));
    rt->input().FeedMouseButton(0, true, kOnBox);
    rt->Frame(test::kFrameStep);
    EXPECT_EQ(Lid()->GetComponent<TapTarget>()->clicks, 1);
}

TEST_F(InputTest, NoSubscriberOrNoCameraMeansATapReachesNobody) {
    // The fixture's subscriber is attached here, so an empty list means that the handler reported
    // nothing without a camera.
    Load(false);
    rt->input().FeedMouseButton(0, true, kOnBox);
    rt->Frame(test::kFrameStep);
    EXPECT_TRUE(tapped.empty());

    Load();
    // This removes the fixture's own subscriber too, so tapped could not fill in any case; what
    // counts is that the tap's frame runs through with nobody listening.
    handler->onClickObj.Clear();
    rt->input().FeedTouch({0, TouchPhase::Began, kOnBox});
    rt->Frame(test::kFrameStep);
    EXPECT_TRUE(tapped.empty());
}

TEST_F(InputTest, DragMovesAlongDepthByMinusPointTwoPerPixelWithinTheBounds) {
    struct Case {
        const char* name;
        float startZ;
        glm::vec2 delta;
        float endZ;
    };
    // The new z is the start minus 0.2 times delta.y, then clamped to -12..8. 50 up: 3 - 10 = -7.
    // 25 down: 3 + 5 = 8, just on the bound. 100 up: 3 - 20 = -17, held at -12. From 20: 20 - 10 =
    // 10, held at 8.
    const Case cases[] = {
        {"50 pixels up", 3.0f, {0.0f, 50.0f}, -7.0f},
        {"25 pixels down", 3.0f, {0.0f, -25.0f}, 8.0f},
        {"sideways is ignored", 3.0f, {40.0f, 0.0f}, 3.0f},
        {"past the lower bound", 3.0f, {0.0f, 100.0f}, -12.0f},
        {"past the upper bound", 3.0f, {-10.0f, -100.0f}, 8.0f},
        {"back inside from outside", 20.0f, {0.0f, 50.0f}, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        auto& mover = *test::Find<TargetMovementManager>(*rt, "target");
        // Sets z directly, without the clamp, which is how the last row can start at 20, outside
        // the bounds.
        mover.transform().SetPosition(glm::vec3(1.0f, 2.0f, c.startZ));
        mover.DragMovement(c.delta);
        EXPECT_FLOAT_EQ(mover.transform().position().z, c.endZ);
        EXPECT_EQ(mover.transform().position().x, 1.0f);
        EXPECT_EQ(mover.transform().position().y, 2.0f);
    }
    EXPECT_EQ(TargetMovementManager::multiplier, 0.2f);
}

}  // namespace
}  // namespace fizz
