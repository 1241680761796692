// A small restaurant for the customer, stand and passer-by tests: a Recast floor, the managers,
// a stand, one table and a customer template with two body models, a tray and a demand bubble.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/PlayStats.h"
#include "game/core/RewardedStrings.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerManager.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/RandomCustomerCaller.h"
#include "tests/support/SceneFixture.h"

namespace fizz::customertest {

using nlohmann::json;

// A table that builds its own track and is free again once its process ends, like a table whose
// cleaning is instant; with `waitsForWorker` it seats the customer and waits, as fries and cola do.
class TestTable final : public ProcessableBaseClass {
public:
    // Filled from the scene before Awake reads it; when null, Awake builds no track.
    UpgradeData* datas = nullptr;
    bool waitsForWorker = false;
    std::shared_ptr<UpgradeProcessable> track;

    // The base handling runs first and the switch comes last, so waiting for the worker is the
    // state that remains whatever the base has set.
    void OnCustomerArrives() override {
        ProcessableBaseClass::OnCustomerArrives();
        if (waitsForWorker) SwitchState(ProcessableStates::WaitingWorkerState);
    }
    // Frees the table right after the base has closed the process, with no dirty stage between, so
    // the next customer can be called.
    void OnProcessEnd() override {
        ProcessableBaseClass::OnProcessEnd();
        SwitchState(ProcessableStates::WaitingCustomerState);
    }

protected:
    void Awake() override {
        ProcessableBaseClass::Awake();
        // The empty list means a track without upgrade steps, so its times and revenue stay at the
        // base values of the asset.
        if (datas) {
            track = std::make_shared<UpgradeProcessable>("TestTable", std::vector<UpgradeSpesification>{},
                                                         *datas);
            InitializeData(track);
        }
    }
};

// The game's types go in first, because TestTable inherits the registered fields of its base;
// demandableType, needWorker and the others that the scene sets on it are not listed here.
inline void RegisterTypes(TypeRegistry& r) {
    RegisterGameTypes(r);
    r.Behaviour<TestTable>("TestTable")
        .Inherits<ProcessableBaseClass>()
        .Field("datas", &TestTable::datas)
        .Field("waitsForWorker", &TestTable::waitsForWorker);
}

inline json Vec(float x, float y, float z) { return json::array({x, y, z}); }

// A bare object on the floor plane, y 0, that others refer to as \"@\" plus its id.
inline json Point(const std::string& id, float x, float z, json children = json::array()) {
    return {{"id", id}, {"transform", {{"position", Vec(x, 0, z)}}}, {"children", std::move(children)}};
}

// The defaults give a stand with two queue spots and a burger table that needs no worker and earns
// 7; a test changes just what it is about.
struct SceneOptions {
    // One queue point is made for each; 0 leaves the stand without any, and it then calls nobody.
    int queueCapacity = 2;
    bool withTable = true;
    std::string tableKind = "Burger";
    bool tableNeedsWorker = false;
    bool tableWaitsForWorker = false;
    // nullType ends the visit: with no further demand the customer goes home after this table.
    std::string tableNextDemand = "nullType";
    std::string tableArrivePose = "Sit";
    // Used for the customer's and the worker's work time alike, so a process started by a worker
    // lasts as long.
    float tableCustomerTime = 2.0f;
    int tableRevenue = 7;
    float standCustomerTime = 1.0f;
    bool standNeedsWorker = false;
    // Without the stand there is no customer pool, and Stand() must not be called.
    bool withStand = true;
    std::string standKind = "nullType";
    // "TestTable", or a real kind ("BurgerTableProcessable") whose track the test gives.
    std::string tableType = "TestTable";
    bool withPassersBy = false;
    bool templateHasAgent = true;
    // Rows of the catalogue: kind and whether it is carried.
    std::vector<std::pair<std::string, bool>> demandRows = {{"Burger", true}, {"Cola", false}};
    std::string firstDemand = "Burger";
    // Passed to the scene load; stored values such as the customers' speed are kept apart by it.
    int buildIndex = 1;
};

inline json CustomerTemplate(bool withAgent) {
    json behaviours = json::array();
    // At 1000 units per second squared a speed of 9 is reached in 0.009 s, well within one 0.05 s
    // frame, so walking times hardly depend on speeding up.
    if (withAgent) behaviours.push_back({{"type", "NavMeshAgent"}, {"fields", {{"acceleration", 1000.0f}}}});
    // The \"@\" names refer to ids among the children built below, so an id changed there must
    // change here too.
    behaviours.push_back({{"type", "CustomerAIManager"},
                          {"fields",
                           {{"tray", "@tray"},
                            {"tm", "@label"},
                            {"customerModels", json::array({"@modelA", "@modelB"})},
                            {"demandImage", "@bubbleImage"},
                            {"spriteParentObj", "@bubble"},
                            {"spritePosition", "@head"}}}});
    // Both bodies carry the same animator flags, so a test can read a pose whichever of them a
    // customer wears.
    auto model = [](const std::string& id) {
        return json{
            {"id", id},
            {"behaviours", json::array({{{"type", "CustomerModelController"}},
                                        {{"type", "Animator"},
                                         {"fields",
                                          {{"parameters", json::array({"isRunning", "isCarrying", "isEating",
                                                                       "isWorking", "isSitting"})}}}}})}};
    };
    // The tray and the bubble start inactive, so a test that sees one active knows that the
    // customer has switched it on.
    return {
        {"name", "Customer"},
        {"behaviours", behaviours},
        {"children",
         json::array({model("modelA"),
                      model("modelB"),
                      {{"id", "tray"}, {"active", false}},
                      {{"id", "head"}, {"transform", {{"position", Vec(0, 2, 0)}}}},
                      {{"id", "label"}, {"behaviours", json::array({{{"type", "Label"}}})}},
                      {{"id", "bubble"},
                       {"active", false},
                       {"children", json::array({{{"id", "bubbleImage"},
                                                  {"behaviours", json::array({{{"type", "Image"}}})}}})}}})}};
}

inline json SceneDocument(const SceneOptions& o) {
    json rows = json::array();
    // The sprite name comes from the kind, \"Burger\" giving \"BurgerIcon\", while all rows share
    // the one food object.
    for (auto& [kind, carried] : o.demandRows)
        rows.push_back({{"demandableType", kind},
                        {"isCarriable", carried},
                        {"demandSprite", kind + "Icon"},
                        {"demandObject", "@food"}});
    json queue = json::array();
    json queueSpots = json::array();
    // One pass makes the reference and the point it names, so the two lists agree. With two spots
    // they are q0 at (-2, 0, 2) and q1 at (-2, 0, 3).
    for (int i = 0; i < o.queueCapacity; ++i) {
        queue.push_back("@q" + std::to_string(i));
        queueSpots.push_back(Point("q" + std::to_string(i), -2.0f, 2.0f + static_cast<float>(i)));
    }
    // The floor box is 0.1 thick around y -0.05, so its top lies at y 0, where the points are. It
    // reaches 30 from the origin each way, which takes in the street ends at 20.
    json objects = json::array({
        {{"id", "surface"}, {"behaviours", json::array({{{"type", "NavMeshSurface"}}})}},
        {{"id", "floor"},
         {"behaviours",
          json::array({{{"type", "NavMeshWalkable"},
                        {"fields", {{"center", Vec(0, -0.05f, 0)}, {"size", Vec(60, 0.1f, 60)}}}}})}},
        {{"id", "bus"}, {"behaviours", json::array({{{"type", "EventManager"}}})}},
        {{"id", "wallet"}, {"behaviours", json::array({{{"type", "MoneyHandler"}}})}},
        {{"id", "food"}},
        {{"id", "registry"},
         {"behaviours",
          json::array({{{"type", "ManagerHolder"},
                        {"fields", {{"sceneFirstDmndType", o.firstDemand}, {"demandables", rows}}}}})}},
        Point("enter", -10, -10),
        Point("exit", 10, -10),
        Point("left", -20, 15),
        Point("leftEnd", 20, 15),
        Point("right", 20, 17),
        Point("rightEnd", -20, 17),
        {{"id", "anchors"},
         {"behaviours", json::array({{{"type", "ScenePositionHandler"},
                                      {"fields",
                                       {{"enterPositions", json::array({"@enter"})},
                                        {"exitPositions", json::array({"@exit"})}}}}})}},
        {{"id", "templates"},
         {"behaviours", json::array({{{"type", "SceneTemplateHolder"},
                                      {"fields", {{"CustomerTemplate", "template:Customer"}}}}})}},
    });
    if (o.withStand) {
        json children = queueSpots;
        children.push_back(Point("standSpot", 0, 0));
        children.push_back(Point("standLook", 0, 2));
        // The stand starts out waiting for a customer, so calls can begin without any unlocking.
        // Its place is the origin and its customers look 2 ahead, towards +z.
        objects.push_back(
            {{"id", "stand"},
             {"behaviours",
              json::array(
                  {{{"type", "CustomerManager"},
                    {"fields",
                     {{"datas", "asset:StandData"},
                      {"CustomerPositions", queue},
                      {"needWorker", o.standNeedsWorker},
                      {"demandableType", o.standKind},
                      {"currentState", "WaitingCustomerState"},
                      {"data", {{"customerPosition", "@standSpot"}, {"LookPosition", "@standLook"}}}}}}})},
             {"children", children}});
    }
    if (o.withTable) {
        // Fields that the test table and the game's own tables both take. The currentState entry
        // makes the table free from the start.
        json tableFields = {{"demandableType", o.tableKind},
                            {"nextDemandableType", o.tableNextDemand},
                            {"needWorker", o.tableNeedsWorker},
                            {"isRevenueProcessable", true},
                            {"payPosition", "@tablePay"},
                            {"currentState", "WaitingCustomerState"},
                            {"data",
                             {{"customerPosition", "@tableSpot"},
                              {"LookPosition", "@tableLook"},
                              {"OnCustomerArriveAnimation", o.tableArrivePose},
                              {"OnCustomerWaitAnimation", "Sit"}}}};
        // These two fields are registered for TestTable alone; another kind gets its track from
        // the test by InitializeData.
        if (o.tableType == "TestTable") {
            tableFields["datas"] = "asset:TableData";
            tableFields["waitsForWorker"] = o.tableWaitsForWorker;
        }
        objects.push_back({{"id", "table"},
                           {"transform", {{"position", Vec(8, 0, 8)}}},
                           {"behaviours", json::array({{{"type", o.tableType}, {"fields", tableFields}}})},
                           {"children", json::array({Point("tableSpot", 8, 6), Point("tableLook", 8, 8),
                                                     Point("tablePay", 8, 8)})}});
    }
    if (o.withPassersBy) {
        objects.push_back({{"id", "street"},
                           {"behaviours", json::array({{{"type", "RandomCustomerCaller"},
                                                        {"fields",
                                                         {{"leftPostion", "@left"},
                                                          {"leftEndPostion", "@leftEnd"},
                                                          {"rightPositon", "@right"},
                                                          {"rightEndPositon", "@rightEnd"},
                                                          {"customerTemplate", "template:Customer"}}}}})}});
    }
    json assets = {
        {"StandData",
         {{"type", "UpgradeData"},
          {"fields",
           {{"ContentName", "Stand"},
            {"baseCustomerWorkTime", o.standCustomerTime},
            {"baseWorkTime", o.standCustomerTime}}}}},
        {"TableData",
         {{"type", "UpgradeData"},
          {"fields",
           {{"ContentName", "Table"},
            {"baseCustomerWorkTime", o.tableCustomerTime},
            {"baseWorkTime", o.tableCustomerTime},
            {"baseRevenueAmount", o.tableRevenue}}}}},
    };
    return {{"objects", objects},
            {"assets", assets},
            {"templates", {{"Customer", CustomerTemplate(o.templateHasAgent)}}}};
}

// A fresh runtime per test, on the Recast backend, with the scene loaded.
class CustomerSceneTest : public ::testing::Test {
protected:
    // May be called several times in a test. The old runtime goes with its objects, so references
    // taken from it must be fetched again, while the preference store and the console carry on.
    // The fixed seed repeats the same draws on every load.
    void Load(const SceneOptions& options = {}) {
        RuntimeOptions ro;
        ro.navigation = &CreateRecastNavSurface;
        ro.registerTypes = RegisterTypes;
        ro.prefs = prefs;
        ro.seed = 7;
        rt = std::make_unique<Runtime>(ro);
        rt->console().AddSink(console);
        ASSERT_TRUE(test::LoadScene(*rt, SceneDocument(options), "customers", options.buildIndex));
    }
    // One frame; the first one also runs the started hooks.
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt->Frame(step);
    }
    // Frames until `done` holds; false when it did not within `seconds`.
    template <class F>
    bool RunUntil(F done, float seconds = 30.0f) {
        // The condition is asked before each frame, so one that already holds costs none, and once
        // more at the end, so one met by the last frame still counts. 30 s at 0.05 s are 600
        // frames.
        for (int i = 0; i < static_cast<int>(seconds / step); ++i) {
            if (done()) return true;
            rt->Frame(step);
        }
        return done();
    }

    GameObject* Find(const std::string& id) const { return rt->activeScene()->FindByFileId(id); }
    CustomerManager& Stand() const { return *Find("stand")->GetComponent<CustomerManager>(); }
    // For scenes whose tableType is \"TestTable\"; with any other kind there is no such component
    // to refer to.
    TestTable& Table() const { return *Find("table")->GetComponent<TestTable>(); }
    // Finds the table by its base class, so it serves every table kind.
    ProcessableBaseClass& Station() const { return *Find("table")->GetComponent<ProcessableBaseClass>(); }
    PlayStats& Stats() const { return rt->activeScene()->Service<PlayStats>(); }
    // Keeps the pool's order and passes over empty references and customers that are inactive,
    // themselves or through a parent.
    std::vector<CustomerAIManager*> Active(const std::vector<Ref<CustomerAIManager>>& pool) const {
        std::vector<CustomerAIManager*> out;
        for (auto& c : pool)
            if (c && c->gameObject().activeInHierarchy()) out.push_back(c.get());
        return out;
    }
    static const char* StateOf(const CustomerAIManager& c) {
        return c.currentState ? c.currentState->ClassName() : "none";
    }

    // Seconds per frame. RunUntil divides its limit by this, so a test that changes it also
    // changes how many frames it may take.
    float step = 0.05f;
    // Held by the fixture and not by the runtime, so what one load saves the next one reads; a
    // test puts in a new store to start afresh.
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    // Declared last and so destroyed first, while the fixture still holds the store and the
    // console.
    std::unique_ptr<Runtime> rt;
};

}  // namespace fizz::customertest
