// The scene anchors: uniform random enter and exit spots, and waiting spots and visitor spots
// that are held by one object at a time.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/GameTypes.h"
#include "game/simulation/ScenePositionHandler.h"
#include "game/simulation/SceneTemplateHolder.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// A scene of bare objects around one ScenePositionHandler. The workers are plain objects too,
// since a spot can be held by any GameObject.
class ScenePositionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        // A fixed seed makes the random draws the same on each run, so the uniformity test cannot
        // fail now and then by chance.
        options.seed = 7;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        // The enter spots differ only in x, which is how a draw is told apart later. The waiting
        // spots have no position and are recognised by their file id.
        auto scene = nlohmann::json::parse(R"({
          "templates": {"customer": {"name": "Customer"}},
          "objects": [
            {"id": "e0", "transform": {"position": [0, 0, 0]}},
            {"id": "e1", "transform": {"position": [1, 0, 0]}},
            {"id": "e2", "transform": {"position": [2, 0, 0]}},
            {"id": "x0", "transform": {"position": [0, 0, 9]}},
            {"id": "w0"}, {"id": "w1"}, {"id": "w2"},
            {"id": "m0"},
            {"id": "workerA"}, {"id": "workerB"}, {"id": "workerC"}, {"id": "workerD"},
            {"id": "anchors", "behaviours": [
              {"type": "ScenePositionHandler", "fields": {
                "enterPositions": ["@e0", "@e1", "@e2"],
                "exitPositions": ["@x0"],
                "workerDecisionPositions": ["@w0", "@w1", "@w2"],
                "monetizationObjPositions": ["@m0"]}},
              {"type": "SceneTemplateHolder", "fields": {"CustomerTemplate": "template:customer"}}]}
          ]})");
        ASSERT_TRUE(test::LoadScene(*rt, scene, "anchors", 1));
    }
    ScenePositionHandler& Anchors() { return *ScenePositionHandler::Instance(); }
    GameObject* Object(const char* id) { return rt->activeScene()->FindByFileId(id); }
    // Turns a refused request, which comes back as null, into the word "none", so that refusals
    // fit in the same table as spots.
    std::string Spot(Transform* t) { return t ? t->gameObject().fileId : "none"; }

    std::unique_ptr<Runtime> rt;
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
};

// The rows build on one another, as the handler keeps its holders from step to step; a row moved
// or removed changes what the later ones receive.
TEST_F(ScenePositionHandlerTest, WaitingSpotsGoToTheFirstFreeOneAndComeBackWhenReleased) {
    // Each row: a request (+) or a release (-) by one worker, and the spot it receives.
    const struct {
        char op;
        const char* worker;
        // Compared only for requests; a release returns nothing to check, so its rows leave this
        // empty.
        const char* expected;
    } script[] = {
        {'+', "workerA", "w0"},   {'+', "workerB", "w1"},
        {'+', "workerC", "w2"},   {'+', "workerD", "none"},  // three spots, four workers
        {'-', "workerA", ""},     {'+', "workerD", "w0"},    // the released spot is the next one given
        {'-', "workerA", ""},                                // releasing twice frees nothing more
        {'+', "workerA", "none"}, {'-', "workerC", ""},
        {'+', "workerB", "w2"},  // asking again moves the holder to a free spot...
        {'+', "workerA", "w1"},  // ...and frees the one it held
    };
    for (const auto& step : script) {
        SCOPED_TRACE(std::string(1, step.op) + step.worker);
        if (step.op == '+')
            EXPECT_EQ(Spot(Anchors().GetWorkerPosition(Object(step.worker))), step.expected);
        else
            Anchors().RemoveWorkerPosition(Object(step.worker));
    }
    // At the end workerD holds w0, workerA w1 and workerB w2. workerC has released its spot, and
    // the refused requests left no entry behind.
    EXPECT_EQ(Anchors().workerPosDicts.Count(), 3);
}

TEST_F(ScenePositionHandlerTest, ADestroyedHolderFreesItsSpot) {
    EXPECT_EQ(Spot(Anchors().GetMonetizationObjects(Object("workerA"))), "m0");
    // There is a single spot, and being refused does not put workerB in a queue: it has to ask
    // again below.
    EXPECT_EQ(Spot(Anchors().GetMonetizationObjects(Object("workerB"))), "none");
    Object("workerA")->Destroy();
    // A frame is run so that the destruction has gone through before the spot is asked for again.
    rt->Frame(1.0f / 60.0f);
    EXPECT_EQ(Spot(Anchors().GetMonetizationObjects(Object("workerB"))), "m0");
    Anchors().RemoveMonetizationObject(Object("workerB"));
    // Only workerB was removed by hand, so a count of 0 shows that the destroyed workerA left no
    // entry either.
    EXPECT_EQ(Anchors().monetizationObjDict.Count(), 0);
}

TEST_F(ScenePositionHandlerTest, EnterSpotsAreDrawnUniformly) {
    std::map<float, int> counts;
    constexpr int kDraws = 6000;
    // The x values 0, 1 and 2 are exact as floats, so they can serve as map keys.
    for (int i = 0; i < kDraws; ++i) ++counts[Anchors().GetRandomEnterPositions().value().x];
    ASSERT_EQ(counts.size(), 3u);
    // The tolerance allows about 1820 to 2180 of the 6000 draws for each spot, nearly five
    // standard deviations either way.
    for (auto& [x, n] : counts) EXPECT_NEAR(n / double(kDraws), 1.0 / 3, 0.03) << x;
    // With a single exit in the list, the random choice has just one possible result.
    EXPECT_EQ(Anchors().GetRandomExitPosition().value(), glm::vec3(0, 0, 9));
}

TEST_F(ScenePositionHandlerTest, AnEmptyListGivesNoSpotAndSaysSo) {
    // The list is emptied on the live component, so the handler has to look at it at the time of
    // the call.
    Anchors().exitPositions.clear();
    EXPECT_FALSE(Anchors().GetRandomExitPosition().has_value());
    EXPECT_TRUE(console->Contains("exitPositions is empty"));
    Object("e1")->Destroy();
    rt->Frame(1.0f / 60.0f);
    // The list now has one entry, but its object e1 is destroyed. That gives no spot either, so
    // callers must check the result even when the list is not empty.
    Anchors().enterPositions = {Anchors().enterPositions[1]};
    EXPECT_FALSE(Anchors().GetRandomEnterPositions().has_value());
}

TEST_F(ScenePositionHandlerTest, TheTemplateHolderNamesTheCustomerTemplate) {
    ASSERT_NE(SceneTemplateHolder::Instance(), nullptr);
    ASSERT_NE(SceneTemplateHolder::Instance()->CustomerTemplate, nullptr);
    // This is the key under "templates" in the scene, in lower case, not the "Customer" that the
    // template gives as its object's name.
    EXPECT_EQ(SceneTemplateHolder::Instance()->CustomerTemplate->name, "customer");
}

}  // namespace
}  // namespace fizz
