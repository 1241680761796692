// The registry: which demand rows are on offer and in what order, the random demand draw, the
// station list following enabling and disabling.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

// Checks the registry's three records: the catalogue rows on offer, the enabled stations with
// their counts by waiting state, and the upgrade controllers whose prices it sums. Stations and
// controllers enter themselves when they are enabled, so a test mostly switches objects on and off
// and reads the result through the registry's instance. Lists are compared as strings of sprites
// or ids, which checks content and order at once. A scene must be loaded before the registry is
// used.
class RegistryStation final : public ProcessableBaseClass {};
// Adds nothing to its base; its price comes from the processableData that the test gives it.
class PricedController final : public ButtonBaseClass {};

// PricedController is not registered here, since the test adds it in code and no scene names it.
void RegisterWithStation(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<RegistryStation>("RegistryStation").Inherits<ProcessableBaseClass>();
}

// The default state \"Empty\" counts neither as waiting for a customer nor for a worker. An
// inactive station stays out of the registry until it is first switched on.
nlohmann::json Station(const char* id, const char* kind, bool active = true, const char* state = "Empty") {
    return {{"id", id},
            {"active", active},
            {"behaviours",
             {{{"type", "RegistryStation"}, {"fields", {{"demandableType", kind}, {"currentState", state}}}}}}};
}

// Catalogue: one row per kind and a second Burger row; the burger kind opens the scene.
nlohmann::json RegistryScene(std::vector<nlohmann::json> stations) {
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"id": "registry", "behaviours": [{"type": "ManagerHolder", "fields": {
        "sceneFirstDmndType": "Burger",
        "demandables": [
          {"demandableType": "nullType", "demandSprite": "none"},
          {"demandableType": "Cola", "demandSprite": "cola"},
          {"demandableType": "Burger", "demandSprite": "burger", "isCarriable": true},
          {"demandableType": "Fries", "demandSprite": "fries"},
          {"demandableType": "Burger", "demandSprite": "burger2"}
        ]}}]}
    ]})");
    // Appended behind the registry object in the order given, which is the order the offer and the
    // station list are expected to show.
    for (auto& s : stations) scene["objects"].push_back(s);
    return scene;
}

class ManagerHolderTest : public ::testing::Test {
protected:
    void Load(std::vector<nlohmann::json> stations = {}) {
        RuntimeOptions options;
        options.registerTypes = RegisterWithStation;
        // A fixed seed makes the random draws, and so the measured shares, the same on each run.
        options.seed = 20261223;
        rt = std::make_unique<Runtime>(options);
        rt->console().AddSink(console);
        ASSERT_TRUE(test::LoadScene(*rt, RegistryScene(std::move(stations)), "registry", 1));
    }
    ManagerHolder& Registry() { return *ManagerHolder::Instance(); }
    // Joins the sprites and not the kinds, because the two burger rows differ in nothing else that
    // a list of kinds could show.
    std::string OnOffer() {
        std::string out;
        for (const DemandableTypeData* row : Registry().currentDemandables)
            out += (out.empty() ? "" : " ") + row->demandSprite;
        return out;
    }
    std::string Stations() {
        std::string out;
        // An entry whose station is gone shows as \"?\", so a stale one fails the comparison and
        // is not passed over.
        for (auto& s : Registry().processableManagers) out += s ? s->gameObject().fileId : "?";
        return out;
    }
    GameObject& Object(const char* id) { return *rt->activeScene()->FindByFileId(id); }

    std::unique_ptr<Runtime> rt;
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
};

TEST_F(ManagerHolderTest, StationsBringTheirKindsWhenCreatedAndTheFirstKindFollowsAtSceneStart) {
    Load({Station("f", "Fries"), Station("b", "Burger"), Station("c", "Cola", false)});
    // Creation order first, both burger rows in catalogue order, the scene's first kind adds nothing new.
    EXPECT_EQ(OnOffer(), "fries burger burger2");
    Object("c").SetActive(true);  // an unlocked table brings its kind at its first activation
    EXPECT_EQ(OnOffer(), "fries burger burger2 cola");
    // Off and on again must not add the kind twice, and neither must asking for a kind that is
    // already there.
    Object("c").SetActive(false);
    Object("c").SetActive(true);
    Registry().AddDemand(DemandableType::Fries);
    EXPECT_EQ(OnOffer(), "fries burger burger2 cola");
    // Takes out both burger rows and leaves the order of the others as it was.
    Registry().RemoveDemand(DemandableType::Burger);
    EXPECT_EQ(OnOffer(), "fries cola");
}

TEST_F(ManagerHolderTest, TheFirstKindIsOnOfferWithNoStationAtAll) {
    Load();
    EXPECT_EQ(OnOffer(), "burger burger2");
    // Two rows of this kind are on offer; the first in catalogue order is returned.
    EXPECT_EQ(Registry().GetDemandData(DemandableType::Burger)->demandSprite, "burger");
    EXPECT_TRUE(Registry().GetDemandData(DemandableType::Burger)->isCarriable);
    EXPECT_EQ(Registry().GetDemandData(DemandableType::Cola), nullptr);  // in the catalogue, not on offer
}

TEST_F(ManagerHolderTest, TheStationListFollowsEnablingInItsOrder) {
    Load({Station("a", "Burger"), Station("b", "Burger"), Station("c", "Cola")});
    EXPECT_EQ(Stations(), "abc");
    Object("a").SetActive(false);
    EXPECT_EQ(Stations(), "bc");
    // A station that comes back joins at the end and does not regain its old place: abc, then bc,
    // then bca.
    Object("a").SetActive(true);
    EXPECT_EQ(Stations(), "bca");
    // Disabling the component alone takes the station out, just as switching off its whole object
    // does.
    Object("b").GetComponent<ProcessableBaseClass>()->SetEnabled(false);
    EXPECT_EQ(Stations(), "ca");
    Object("c").Destroy();
    // Destruction is carried out by the frame, so one is run before the list is read.
    rt->Frame(1.0f / 60.0f);
    EXPECT_EQ(Stations(), "a");
}

// The registry's counts are compared with a fresh scan after each step, which catches a change
// that is counted twice, missed, or left behind by a station that has gone.
TEST_F(ManagerHolderTest, TheCountsOfWaitingStationsFollowEveryRegistrationAndChangeOfState) {
    // After each step of the journal the counts match a scan of the registered stations.
    Load({Station("a", "Burger", true, "WaitingCustomerState"), Station("b", "Fries", true, "WaitingWorkerState"),
          Station("c", "Burger", false, "WaitingCustomerState"), Station("d", "Cola")});
    auto station = [&](const char* id) { return Object(id).GetComponent<ProcessableBaseClass>(); };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on one another, so their order matters. Setting a state again must not count
    // twice, and a change made while disabled must count on return: b leaves waiting for a worker
    // and comes back waiting for a customer.
    const Step steps[] = {
        {"as loaded", [] {}},
        {"a burger table is taken", [&] { station("a")->SwitchState(ProcessableStates::OnTheWayState); }},
        {"the cola table waits for a worker",
         [&] { station("d")->SwitchState(ProcessableStates::WaitingWorkerState); }},
        {"the same state again", [&] { station("d")->SwitchState(ProcessableStates::WaitingWorkerState); }},
        {"an inactive burger table opens", [&] { Object("c").SetActive(true); }},
        {"a waiting station is disabled", [&] { station("b")->SetEnabled(false); }},
        {"it changes state while disabled", [&] { station("b")->SwitchState(ProcessableStates::WaitingCustomerState); }},
        {"it comes back in its new state", [&] { station("b")->SetEnabled(true); }},
        {"a station is selected by a worker", [&] { station("d")->OnSelected(); }},
        {"a waiting station is destroyed",
         [&] {
             Object("c").Destroy();
             rt->Frame(1.0f / 60.0f);
         }},
    };
    const DemandableType kinds[] = {DemandableType::Cola, DemandableType::Burger, DemandableType::Fries};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        int forWorker = 0;
        // A kind without any station reads as 0 here, because looking up a missing key creates it
        // with that value.
        std::map<DemandableType, int> forCustomer;
        for (auto& entry : Registry().processableManagers) {
            const ProcessableBaseClass* s = entry.get();
            if (!s) continue;
            // The comparison adds 1 when it holds and 0 when it does not.
            forWorker += s->GetState() == ProcessableStates::WaitingWorkerState;
            forCustomer[s->GetDemandableType()] += s->GetState() == ProcessableStates::WaitingCustomerState;
        }
        EXPECT_EQ(Registry().StationsWaitingForWorker(), forWorker);
        for (DemandableType kind : kinds)
            EXPECT_EQ(Registry().StationsWaitingForCustomer(kind), forCustomer[kind]) << static_cast<int>(kind);
    }
    // The journal went through both sides: somebody waits for a customer and for a worker at the end.
    EXPECT_EQ(Registry().StationsWaitingForCustomer(DemandableType::Fries), 1);
    EXPECT_EQ(Registry().StationsWaitingForWorker(), 0);
}

struct DrawCase {
    const char* name;
    std::vector<DemandableType> offered;  // AddDemand calls after a cleared offer
    // Keyed by sprite, so the two burger rows are counted apart; the shares of a case add up to 1.
    std::map<std::string, double> expectedShare;
};

TEST_F(ManagerHolderTest, ADrawPicksEveryRealRowOnOfferEquallyOften) {
    Load();
    using D = DemandableType;
    const DrawCase cases[] = {
        {"two kinds of one row each, half each", {D::Fries, D::Cola}, {{"fries", 0.5}, {"cola", 0.5}}},
        {"a kind with two rows is drawn twice as often",
         {D::Fries, D::Burger},
         {{"fries", 1.0 / 3}, {"burger", 1.0 / 3}, {"burger2", 1.0 / 3}}},
        {"a nullType row on offer is never drawn", {D::nullType, D::Cola}, {{"cola", 1.0}}},
    };
    // At a share of one half, 6000 draws scatter by about sqrt(0.25 / 6000) = 0.0065, so the
    // tolerance of 0.03 leaves more than four times that.
    constexpr int kDraws = 6000;
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the scene's first kind, which would otherwise be drawn along with the rows of
        // each case.
        Registry().currentDemandables.clear();
        for (D kind : c.offered) Registry().AddDemand(kind);
        std::map<std::string, int> counts;
        for (int i = 0; i < kDraws; ++i) {
            const DemandableTypeData* row = Registry().SelectDemand();
            ASSERT_NE(row, nullptr);
            ++counts[row->demandSprite];
        }
        // Catches a row that was drawn but not expected, such as the nullType one; the loop below
        // looks at expected rows alone.
        EXPECT_EQ(counts.size(), c.expectedShare.size());
        for (auto& [sprite, share] : c.expectedShare)
            EXPECT_NEAR(counts[sprite] / double(kDraws), share, 0.03) << sprite;
    }
}

TEST_F(ManagerHolderTest, ADrawWithNoRealRowOnOfferGivesNoneInsteadOfDrawingForever) {
    Load({Station("s", "Cola")});
    Registry().currentDemandables.clear();
    EXPECT_EQ(Registry().SelectDemand(), nullptr);
    // Now the offer is not empty but holds no row that can be drawn, which must give the same
    // result as an empty one.
    Registry().AddDemand(DemandableType::nullType);
    EXPECT_EQ(Registry().SelectDemand(), nullptr);
    EXPECT_TRUE(console->Contains("no demand kind is on offer"));
    // The stand then hands its customer no demand, which sends it home.
    auto* station = Object("s").GetComponent<ProcessableBaseClass>();
    // Set to a real kind beforehand, so the nullType found below shows that the failed draw
    // cleared it.
    station->nextDemandableType = DemandableType::Cola;
    station->GetRandomDemandable();
    EXPECT_EQ(station->GetNextDemandableType(), DemandableType::nullType);
}

TEST_F(ManagerHolderTest, TheStandsDrawSetsTheNextDemand) {
    Load({Station("s", "Cola")});
    auto* station = Object("s").GetComponent<ProcessableBaseClass>();
    Registry().currentDemandables.clear();
    // With a single kind on offer the draw is certain, and it differs from the station's own Cola,
    // so the result must come from the offer.
    Registry().AddDemand(DemandableType::Fries);
    station->GetRandomDemandable();
    EXPECT_EQ(station->GetNextDemandableType(), DemandableType::Fries);
}

TEST_F(ManagerHolderTest, CurrentPaymentsSumTheTruncatedPricesOfTheRegisteredControllers) {
    Load();
    // Stored before the tracks are made, under the track's name, \"UpgradePrice\" and the build
    // index 1, so that they start with these prices.
    rt->prefs().SetFloat("PricedAUpgradePrice1", 100.9f);
    rt->prefs().SetFloat("PricedBUpgradePrice1", 50.0f);
    UpgradeData data;
    auto& holder = rt->activeScene()->CreateObject("controllers");
    auto* a = holder.AddComponent<PricedController>();
    auto* b = holder.AddComponent<PricedController>();
    auto* notYetBuilt = holder.AddComponent<PricedController>();
    a->processableData =
        std::make_shared<UpgradeProcessable>("PricedA", std::vector<UpgradeSpesification>{}, data);
    b->processableData =
        std::make_shared<UpgradeProcessable>("PricedB", std::vector<UpgradeSpesification>{}, data);

    // Each controller registered itself when it was enabled; one without its track counts 0.
    EXPECT_EQ(Registry().currentProcessableUpgraders.size(), 3u);
    EXPECT_EQ(notYetBuilt->GetPrice(), 0);
    EXPECT_EQ(a->GetPrice(), 100);
    // 100 + 50 + 0: each price is cut to a whole number before adding, where the stored values
    // would sum to 150.9.
    EXPECT_EQ(Registry().GetCurrentPayments(), 150.0f);
    Registry().RemoveProcessableUpgrader(a);
    EXPECT_EQ(Registry().GetCurrentPayments(), 50.0f);
}

}  // namespace
}  // namespace fizz
