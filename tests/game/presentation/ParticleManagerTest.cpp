// The particle manager's pools (filled up front, growing by one when all are busy), the coin
// burst and the money text's rise and fade, and templates that cannot serve.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/media/ParticleEffect.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"
#include "game/core/EventManager.h"
#include "game/presentation/ParticleManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;

// Settings with which all three effects work; the last test replaces one key at a time. The
// "template:" values name entries under the scene's templates, and "@texts" names the object that
// holds the money texts.
json ManagerFields() {
    return {{"unlockParticleTemplate", "template:unlock"},
            {"coinParticle", "template:coin"},
            {"moneyEffectTemplate", "template:text"},
            {"moneyEffectParent", "@texts"}};
}

// The durations matter to the tests: 1.5 seconds for an unlock burst and 2 for a coin burst decide
// how long they must run before a burst is free again. "plain" has no behaviours and serves as the
// template that gets refused.
json ParticleScene(json managerFields) {
    json scene = json::parse(R"({
      "templates": {
        "unlock": {"name": "unlock", "behaviours": [{"type": "ParticleEffect", "fields": {"duration": 1.5}}]},
        "coin": {"name": "coin", "behaviours": [{"type": "ParticleEffect", "fields": {"duration": 2}}]},
        "text": {"name": "text", "behaviours": [{"type": "OpacityGroup"}],
                 "children": [{"name": "amount", "behaviours": [{"type": "Label"}]}]},
        "plain": {"name": "plain"}
      },
      "objects": [
        {"id": "bus", "behaviours": [{"type": "EventManager"}]},
        {"id": "texts"},
        {"id": "particles", "behaviours": [{"type": "ParticleManager"}]},
        {"id": "table", "transform": {"position": [3, 0, 4]}},
        {"id": "counter", "transform": {"position": [-2, 1, 0]}}
      ]
    })");
    // Index 2 is the "particles" object; adding an object ahead of it in the list would send the
    // fields to the wrong behaviour.
    scene["objects"][2]["behaviours"][0]["fields"] = std::move(managerFields);
    return scene;
}

class ParticleManagerTest : public ::testing::Test {
protected:
    void Load(json managerFields = ManagerFields()) {
        rt.reset();
        // A new sink for each Load, so that a count of lines covers one scene only. It is attached
        // before the scene loads, in time for complaints made while the pools are filled.
        console = std::make_shared<CaptureSink>();
        RuntimeOptions options;
        options.registerTypes = RegisterGameTypes;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ASSERT_TRUE(test::LoadScene(*rt, ParticleScene(std::move(managerFields)), "particles"));
        rt->Frame(test::kFrameStep);
    }
    ParticleManager& Manager() { return *ParticleManager::Instance(); }
    Transform& At(const char* id) { return rt->activeScene()->FindByFileId(id)->transform(); }
    // Goes through the event bus instead of calling the manager, so the manager's subscription is
    // tested along with its effects.
    void Collect(const char* where, int64_t amount) {
        EventManager::Instance()->MoneyCollected(&At(where), amount);
    }
    void Run(float seconds) {
        // Turns seconds into frames at 60 a second; adding 0.5 before the cut rounds to the
        // nearest, so 0.25 gives 15 frames and 1.6 gives 96.
        for (int i = 0, n = static_cast<int>(seconds * 60.0f + 0.5f); i < n; ++i) rt->Frame(test::kFrameStep);
    }
    // Only for texts that still exist: the slot of a destroyed text yields null, which this would
    // dereference.
    OpacityGroup& Text(size_t i) { return *Manager().moneyEffectPool.at(i).get(); }
    Label& TextLabel(size_t i) { return *Text(i).gameObject().GetComponentInChildren<Label>(true); }
    static void ExpectNear(glm::vec3 a, glm::vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    std::shared_ptr<CaptureSink> console;
    std::unique_ptr<Runtime> rt;
};

TEST_F(ParticleManagerTest, FillsFiftyOfEachUpFront) {
    Load();
    ParticleManager& m = Manager();
    ASSERT_EQ(m.poolUnlockParticle.size(), 50u);
    ASSERT_EQ(m.poolCoinParticle.size(), 50u);
    ASSERT_EQ(m.moneyEffectPool.size(), 50u);
    // The manager holds 50 unlock and 50 coin bursts; the texts hang under their own parent.
    EXPECT_EQ(m.transform().childCount(), 100);
    EXPECT_EQ(At("texts").childCount(), 50);
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_FALSE(Text(i).gameObject().activeSelf());
        EXPECT_EQ(Text(i).alpha, 0.0f);
        EXPECT_FALSE(m.poolCoinParticle[i]->isPlaying());
    }
    EXPECT_TRUE(console->lines.empty());
}

TEST_F(ParticleManagerTest, UnlockBurstsComeInPoolOrderAndTheFiftyFirstGrowsThePool) {
    Load();
    ParticleManager& m = Manager();
    ParticleEffect* first = m.GetUnlockParticle();
    EXPECT_EQ(first, m.poolUnlockParticle[0].get());
    EXPECT_EQ(m.GetUnlockParticle(), first);  // not playing yet: still free
    // Playing each burst makes it busy, so the next request moves on to the following slot, and 50
    // rounds use up the pool.
    for (int i = 0; i < 50; ++i) m.GetUnlockParticle()->Play();
    ParticleEffect* extra = m.GetUnlockParticle();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(m.poolUnlockParticle.size(), 51u);
    EXPECT_EQ(m.poolUnlockParticle.back().get(), extra);
    EXPECT_EQ(extra->transform().parent(), &m.transform());
    Run(1.6f);  // every burst has run its course
    EXPECT_EQ(m.GetUnlockParticle(), first);
    EXPECT_EQ(m.poolUnlockParticle.size(), 51u);  // pools never shrink
}

TEST_F(ParticleManagerTest, ACollectionShowsACoinBurstAndARisingTextHiddenHalfWayThroughItsFade) {
    Load();
    Collect("table", 1500);
    ParticleEffect& burst = *Manager().poolCoinParticle[0];
    EXPECT_TRUE(burst.isPlaying());
    ExpectNear(burst.transform().position(), glm::vec3(3, 0, 4));
    OpacityGroup& text = Text(0);
    EXPECT_TRUE(text.gameObject().activeSelf());
    EXPECT_EQ(text.alpha, 1.0f);
    // Thousands are shortened; the amounts 10 and 20 in the next test stay plain numbers.
    EXPECT_EQ(TextLabel(0).text, "1.5K");
    ExpectNear(text.transform().position(), glm::vec3(3, 0, 4));

    Run(0.25f);
    EXPECT_GT(text.transform().position().y, 0.0f);
    EXPECT_TRUE(text.gameObject().activeSelf());
    // Now 30 frames, half a second, have passed: the rise is complete, one unit up from the table,
    // and its end hides the text. The fade lasts the full second and goes on while the text is
    // hidden.
    Run(0.25f);
    EXPECT_FALSE(text.gameObject().activeSelf());
    ExpectNear(text.transform().position(), glm::vec3(3, 1, 4));
    EXPECT_GT(text.alpha, 0.0f);  // the fade is still under way
    Run(0.5f);
    EXPECT_EQ(text.alpha, 0.0f);
}

TEST_F(ParticleManagerTest, ASecondCollectionWhileTheFirstTextRisesTakesAnotherText) {
    Load();
    Collect("table", 10);
    // Shorter than the half-second rise, so the first text is still active and not free to be
    // taken.
    Run(0.2f);
    Collect("table", 20);
    EXPECT_TRUE(Text(0).gameObject().activeSelf());
    EXPECT_TRUE(Text(1).gameObject().activeSelf());
    EXPECT_EQ(TextLabel(0).text, "10");
    EXPECT_EQ(TextLabel(1).text, "20");
    EXPECT_TRUE(Manager().poolCoinParticle[1]->isPlaying());
}

TEST_F(ParticleManagerTest, ATextTakenBackWhileItsOldFadeRunsStartsFromFullOpacity) {
    Load();
    Collect("table", 10);
    Run(0.6f);  // hidden, its first fade at about 0.6 of the way
    ASSERT_FALSE(Text(0).gameObject().activeSelf());
    Collect("counter", 30);
    ASSERT_TRUE(Text(0).gameObject().activeSelf());
    // An old fade still running would pull the opacity down again in this frame; the bound of 0.95
    // leaves room for one step of the new fade.
    rt->Frame(test::kFrameStep);
    EXPECT_GT(Text(0).alpha, 0.95f);
    Run(1.0f);
    EXPECT_EQ(Text(0).alpha, 0.0f);
}

TEST_F(ParticleManagerTest, ACollectionWithoutAPlaceShowsNothing) {
    Load();
    // A null place must take neither a burst nor a text from the pools, so slot 0 of both stays
    // idle.
    EventManager::Instance()->MoneyCollected(nullptr, 5);
    EXPECT_FALSE(Manager().poolCoinParticle[0]->isPlaying());
    EXPECT_FALSE(Text(0).gameObject().activeSelf());
}

TEST_F(ParticleManagerTest, ATextDestroyedWhileItRisesEndsItsRiseWithoutTouchingIt) {
    // The rise's completion hides the text through a bare pointer; it must never run once the
    // text (or the parent holding the texts) is gone.
    const char* cases[] = {"the text", "the texts' parent"};
    for (const char* gone : cases) {
        SCOPED_TRACE(gone);
        Load();
        Collect("table", 10);
        Collect("counter", 20);
        Run(0.2f);
        if (std::string(gone) == "the text") {
            Text(0).gameObject().Destroy();
        } else {
            // Takes all the pooled texts with it, the two that are rising included.
            At("texts").gameObject().Destroy();
        }
        Run(1.5f);  // past the rise and the fade, with the objects freed in between
        // Only this case has a second text left to look at. It must have finished its own rise,
        // while the pool slot of the destroyed one reads null.
        if (std::string(gone) == "the text") {
            EXPECT_FALSE(Text(1).gameObject().activeSelf());
            EXPECT_EQ(Manager().moneyEffectPool[0].get(), nullptr);
        }
        // Holds in both cases: the tweens of destroyed texts have ended, and those of the
        // surviving text have run out.
        EXPECT_EQ(rt->tweens().ActiveCount(), 0u);
    }
}

TEST_F(ParticleManagerTest, WithEveryCoinBurstPlayingTheFiftyFirstCollectionAddsOneAndKeepsIt) {
    Load();
    // No frame runs between the collections, so nothing becomes free. The first one, with an
    // amount of 0, must take a burst and a text as well, or the pools would stay at 50.
    for (int i = 0; i < 51; ++i) Collect(i % 2 ? "table" : "counter", i);
    ParticleManager& m = Manager();
    EXPECT_EQ(m.poolCoinParticle.size(), 51u);
    EXPECT_EQ(m.moneyEffectPool.size(), 51u);
    EXPECT_TRUE(m.poolCoinParticle[50]->isPlaying());
    EXPECT_TRUE(Text(50).gameObject().activeSelf());
    EXPECT_EQ(Text(50).transform().parent(), &At("texts"));
    // Outlasts the coin burst's 2 seconds, so the next collection takes slot 0 again and the pool
    // stays at 51.
    Run(2.5f);
    Collect("table", 1);
    EXPECT_EQ(m.poolCoinParticle.size(), 51u);
    EXPECT_TRUE(m.poolCoinParticle[0]->isPlaying());
}

TEST_F(ParticleManagerTest, TemplatesThatCannotServeLeaveTheirEffectOutAndSaySoOnce) {
    struct Case {
        const char* name;
        const char* field;
        json value;
        const char* line;
    };
    const Case cases[] = {
        {"no unlock template", "unlockParticleTemplate", nullptr, "no template is set; no unlock burst"},
        {"coin template without an effect", "coinParticle", "template:plain",
         "its template has no ParticleEffect; no coin burst"},
        {"text template without a group", "moneyEffectTemplate", "template:plain",
         "its template has no OpacityGroup at its root; no money text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json fields = ManagerFields();
        // Replaces one good setting, so only the pool fed by that field may be empty and the other
        // two must still hold 50.
        fields[c.field] = c.value;
        Load(fields);
        ParticleManager& m = Manager();
        const std::string field = c.field;
        EXPECT_EQ(m.poolUnlockParticle.size(), field == "unlockParticleTemplate" ? 0u : 50u);
        EXPECT_EQ(m.poolCoinParticle.size(), field == "coinParticle" ? 0u : 50u);
        EXPECT_EQ(m.moneyEffectPool.size(), field == "moneyEffectTemplate" ? 0u : 50u);
        Collect("table", 5);
        Collect("table", 6);
        if (field == "unlockParticleTemplate") {
            // Callers have to expect null here, as there is no template from which to grow the
            // pool.
            EXPECT_EQ(m.GetUnlockParticle(), nullptr);
        }
        // One line in all, although two collections followed the load: the complaint is not
        // repeated at each use.
        EXPECT_EQ(console->lines.size(), 1u);
        EXPECT_TRUE(console->Contains(c.line));
        rt->Frame(test::kFrameStep);  // the refused copies are gone
        // Compares with the pool sizes, so a refused copy left under the manager would make the
        // count too high: 50 when a burst template fails, 100 when only the text template does.
        EXPECT_EQ(m.transform().childCount(),
                  static_cast<int>(m.poolUnlockParticle.size() + m.poolCoinParticle.size()));
        EXPECT_EQ(At("texts").childCount(), static_cast<int>(m.moneyEffectPool.size()));
    }
}

}  // namespace
}  // namespace fizz
