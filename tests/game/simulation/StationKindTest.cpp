// The fries and cola tables: the customer sits down and waits for a worker whether or not the
// table needs one, and is served for the track's work time once the worker is there.
#include <gtest/gtest.h>

#include "engine/media/ParticleEffect.h"
#include "engine/widgets/Widgets.h"
#include "tests/game/simulation/WorkerTestScene.h"

namespace fizz {
namespace {

using namespace workertest;

class StationKindTest : public RestaurantTest {};

TEST_F(StationKindTest, FriesAndColaTablesWaitForAWorkerEvenWhenTheyNeedNone) {
    struct Kind {
        const char* type;
        const char* propField;
        const char* effectField;
    };
    for (const Kind kind : {Kind{"FriesTableProcessor", "fries", "eatPartcle"},
                            Kind{"CokeTableProcessor", "trayCola", "eatParticle"}}) {
        for (const bool needWorker : {false, true}) {
            SCOPED_TRACE(std::string(kind.type) + (needWorker ? " needing a worker" : " needing none"));
            json objects = Restaurant({});
            objects.push_back(
                Table(kind.type, "t", {0, 0, 0}, "WaitingCustomerState", needWorker,
                      {{kind.propField, "@t-prop"}, {kind.effectField, "@t-eat/ParticleEffect"}},
                      json::array({Obj("t-prop", {0, 1, 0}, json::array(), json::array(), false),
                                   Particle("t-eat")})));
            Start(objects);
            GiveTrack({"t"}, 1.0f, 0.5f);
            ProcessableBaseClass& table = Station("t");
            Image& fill = Part<Image>("t-fill");
            int arrivals = 0, completions = 0;
            table.OnWorkerArrivesEvent.Subscribe(Handler<>::Make(this, 0, [&] { ++arrivals; }));
            table.OnProcessComplete.Subscribe(Handler<>::Make(this, 1, [&] { ++completions; }));

            table.OnCustomerArrives();
            Run(3.0f);  // no worker comes: the customer keeps waiting, the fill stays at 0
            EXPECT_EQ(table.GetState(), ProcessableStates::WaitingWorkerState);
            EXPECT_EQ(completions, 0);
            EXPECT_EQ(fill.gameObject().activeSelf(), !needWorker);
            EXPECT_EQ(fill.fillAmount, needWorker ? 1.0f : 0.0f);  // untouched, or started at 0

            table.OnWorkerArrives();
            EXPECT_EQ(arrivals, 1);
            EXPECT_EQ(table.GetState(), ProcessableStates::OnWorkerUpdate);
            EXPECT_TRUE(Find("t-prop").activeSelf());
            EXPECT_TRUE(Part<ParticleEffect>("t-eat").isPlaying());
            Run(0.5f);
            EXPECT_EQ(completions, 0);  // the work time counts, not the customer time
            Run(0.5f + test::kFrameStep);
            EXPECT_EQ(completions, 1);
            EXPECT_EQ(table.GetState(), ProcessableStates::WaitingCustomerState);
            EXPECT_FALSE(Find("t-prop").activeSelf());
            EXPECT_FALSE(Part<ParticleEffect>("t-eat").isPlaying());
            EXPECT_FALSE(fill.gameObject().activeSelf());
        }
    }
}

}  // namespace
}  // namespace fizz
