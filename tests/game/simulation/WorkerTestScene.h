// Small restaurant fixtures for the worker and table tests: a floor with a navigation surface,
// the managers, waiting spots, workers and tables built from a few lines of JSON each.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/PlayStats.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/WorkerAIManager.h"
#include "tests/support/SceneFixture.h"

namespace fizz::workertest {

using nlohmann::json;

// Builds scenes as JSON trees and runs them frame by frame for the tests. Obj gives the common
// object shape, and the worker, table and particle builders wrap it and link their parts with
// "@id" or "@id/Type" strings, so ids must be unique within a scene. A test joins these pieces to
// the list from Restaurant and passes it to Start, which must come before any lookup, GiveTrack or
// stepping. The preferences and the console capture belong to the fixture, so they carry over from
// one Start to the next within a test.
inline json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

// The id also serves as the name. A child's position is relative to its parent, and yaw is in
// degrees about the vertical axis.
inline json Obj(const std::string& id, glm::vec3 position, json behaviours = json::array(),
                json children = json::array(), bool active = true, float yaw = 0.0f) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"transform", {{"position", Vec(position)}, {"rotation", Vec({0, yaw, 0})}}},
            {"behaviours", std::move(behaviours)},
            {"children", std::move(children)}};
}

// Sits at its parent's origin. The duration is in seconds, and a short one lets a test see the
// effect end.
inline json Particle(const std::string& id, bool active = true, float duration = 1.0f) {
    return Obj(id, {0, 0, 0},
               json::array({{{"type", "ParticleEffect"}, {"fields", {{"duration", duration}}}}}),
               json::array(), active);
}

// The managers, a 30 x 30 floor with its surface, and the waiting spots in order.
inline json Restaurant(const std::vector<glm::vec3>& spots) {
    json objects = json::array();
    objects.push_back(Obj("surface", {0, 0, 0}, json::array({{{"type", "NavMeshSurface"}}})));
    // The slab is 0.1 thick and centred at y -0.05, so its top lies at y 0, the height at which
    // the tests place workers. It reaches from -15 to 15 in x and z.
    objects.push_back(
        Obj("floor", {0, 0, 0},
            json::array({{{"type", "NavMeshWalkable"},
                          {"fields", {{"center", Vec({0, -0.05f, 0})}, {"size", Vec({30, 0.1f, 30})}}}}})));
    objects.push_back(Obj("bus", {0, 0, 0}, json::array({{{"type", "EventManager"}}})));
    objects.push_back(Obj("wallet", {0, 0, 0}, json::array({{{"type", "MoneyHandler"}}})));
    objects.push_back(Obj("registry", {0, 0, 0}, json::array({{{"type", "ManagerHolder"}}})));
    // Filled in the same loop as the objects, so the handler's list keeps the order of the spots,
    // on which tests of the first free spot depend. With no spots it stays an empty array, not
    // null.
    json refs = json::array();
    for (size_t i = 0; i < spots.size(); ++i) {
        const std::string id = "spot" + std::to_string(i);
        objects.push_back(Obj(id, spots[i]));
        refs.push_back("@" + id);
    }
    objects.push_back(Obj(
        "anchors", {0, 0, 0},
        json::array({{{"type", "ScenePositionHandler"}, {"fields", {{"workerDecisionPositions", refs}}}}})));
    return objects;
}

// A worker with its agent, animation controller, sleep effect (inactive until idle) and label.
inline json Worker(const std::string& id, glm::vec3 position, float sleepSeconds = 1.0f) {
    // The child ids start with the worker's own id, so several workers can share a scene without
    // their references clashing.
    return Obj(id, position,
               json::array({{{"type", "NavMeshAgent"}},
                            {{"type", "Animator"}},
                            {{"type", "WorkerAIManager"},
                             {"fields",
                              {{"anim", "@" + id + "/Animator"},
                               {"sleepParticle", "@" + id + "-sleep/ParticleEffect"},
                               {"tm", "@" + id + "-label/Label"}}}}}),
               json::array({Particle(id + "-sleep", false, sleepSeconds),
                            Obj(id + "-label", {0, 2, 0}, json::array({{{"type", "Label"}}}))}));
}

// A table of one of the three kinds. Its worker spot stands 1.5 to the west of it and the look
// point at its centre, so a working worker faces east (yaw 90). `props` are the kind's own fields.
inline json Table(const std::string& type, const std::string& id, glm::vec3 position,
                  const std::string& state, bool needWorker, json props, json children) {
    // Any type other than the burger and fries ones is given the cola demand.
    json fields = {{"demandableType", type == "BurgerTableProcessable" ? "Burger"
                                      : type == "FriesTableProcessor"  ? "Fries"
                                                                       : "Cola"},
                   {"currentState", state},
                   {"needWorker", needWorker},
                   {"processSlider", "@" + id + "-fill/Image"},
                   {"data",
                    {{"WorkerPosition", "@" + id + "-worker"},
                     {"LookPosition", "@" + id + "-look"},
                     {"customerPosition", "@" + id + "-look"},
                     {"OnWorkerArriveAnimation", type == "BurgerTableProcessable" ? "Clean" : "Work"}}}};
    // Merged after the common fields, so a kind's own field replaces a common one of the same
    // name.
    for (auto& [k, v] : props.items()) fields[k] = v;
    // The offset is local to the table: one at (6, 0, 0) has its worker spot at (4.5, 0, 0).
    children.push_back(Obj(id + "-worker", {-1.5f, 0, 0}));
    children.push_back(Obj(id + "-look", {0, 0, 0}));
    // The fill starts inactive, so a test that finds it active knows the table has switched it on.
    children.push_back(
        Obj(id + "-fill", {0, 2, 0}, json::array({{{"type", "Image"}}}), json::array(), false));
    return Obj(id, position, json::array({{{"type", type}, {"fields", fields}}}), children);
}

// A burger table with its chair (at local (1, 0, 2), turned 30 degrees), trays and effects.
inline json BurgerTable(const std::string& id, glm::vec3 position,
                        const std::string& state = "WaitingCustomerState", bool needWorker = false) {
    json props = {{"chairObj", "@" + id + "-chair"},
                  {"dirtyTray", "@" + id + "-dirty"},
                  {"burgerTray", "@" + id + "-burger"},
                  {"cleanParticle", "@" + id + "-clean/ParticleEffect"},
                  {"eatingParticle", "@" + id + "-eat/ParticleEffect"}};
    // Both trays start hidden, while the chair and the two effect objects start active.
    json children = json::array({Obj(id + "-chair", {1, 0, 2}, json::array(), json::array(), true, 30.0f),
                                 Obj(id + "-dirty", {0, 1, 0}, json::array(), json::array(), false),
                                 Obj(id + "-burger", {0, 1, 0}, json::array(), json::array(), false),
                                 Particle(id + "-clean"), Particle(id + "-eat")});
    return Table("BurgerTableProcessable", id, position, state, needWorker, props, children);
}


// Owns one runtime per test and the stores that outlast its scenes, with lookups by id into
// whichever scene is active.
class RestaurantTest : public ::testing::Test {
protected:
    // May be called several times in a test. A failed load ends this function and marks the test
    // as failed, but the calling test goes on.
    void Start(json objects, int sceneNumber = 1) {
        // The runtime is created on the first call only, so a change of seed after that has no
        // effect. Later calls load their scene into the same runtime.
        if (!rt) {
            RuntimeOptions options;
            options.navigation = &CreateRecastNavSurface;
            options.registerTypes = RegisterGameTypes;
            options.prefs = prefs;
            options.seed = seed;
            rt = std::make_unique<Runtime>(options);
            // Attached before the first scene loads, so messages written during loading are
            // captured too.
            rt->console().AddSink(console);
        }
        ASSERT_TRUE(test::LoadScene(*rt, {{"objects", std::move(objects)}}, "restaurant", sceneNumber));
    }

    // One track for the given stations, as their kind's upgrade controller would share it.
    void GiveTrack(const std::vector<std::string>& stations, float workTime, float customerTime) {
        // The keys are the track's name, the value's name and the scene number, as in
        // "TestTrackWorkSpeed1" for scene 1. All three values are stored before the track is
        // built.
        const std::string n = std::to_string(rt->activeSceneIndex());
        prefs->SetFloat("TestTrackWorkSpeed" + n, workTime);
        prefs->SetFloat("TestTrackcustomerTime" + n, customerTime);
        prefs->SetFloat("TestTrackMoneyUpgrade" + n, 10.0f);
        track =
            std::make_shared<UpgradeProcessable>("TestTrack", std::vector<UpgradeSpesification>{}, trackData);
        // Each station receives the same track object, not one of its own.
        for (const std::string& id : stations) Station(id).InitializeData(track);
    }

    // The id must exist in the active scene. The expectation only reports a wrong one by name and
    // does not stop the call.
    GameObject& Find(const std::string& id) {
        GameObject* o = rt->activeScene()->FindByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    WorkerAIManager& WorkerOf(const std::string& id) { return *Find(id).GetComponent<WorkerAIManager>(); }
    // Asks for the base class, so the same call serves burger, fries and cola tables.
    ProcessableBaseClass& Station(const std::string& id) {
        return *Find(id).GetComponent<ProcessableBaseClass>();
    }
    template <class T>
    T& Part(const std::string& id) {
        return *Find(id).GetComponent<T>();
    }
    glm::vec3 PositionOf(const std::string& id) { return Find(id).transform().position(); }
    PlayStats& Stats() { return *PlayStats::Current(); }

    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame. A quotient of 3.9999 would otherwise be cut to 3
        // frames instead of 4.
        const int frames = static_cast<int>(seconds / test::kFrameStep + 0.5f);
        for (int i = 0; i < frames; ++i) rt->Frame(test::kFrameStep);
    }
    // Frames until `done` holds (checked after each); the seconds it took, or -1 at the limit.
    template <class F>
    float RunUntil(F done, float limitSeconds = 20.0f) {
        // A frame runs before the first check, so success takes at least one step and is never 0,
        // even if the condition already held. Callers can therefore test for a result above 0.
        for (int frame = 1; frame <= static_cast<int>(limitSeconds / test::kFrameStep); ++frame) {
            rt->Frame(test::kFrameStep);
            if (done()) return static_cast<float>(frame) * test::kFrameStep;
        }
        return -1.0f;
    }

    uint64_t seed = 7;
    std::shared_ptr<MemoryPrefsStore> prefs = std::make_shared<MemoryPrefsStore>();
    std::shared_ptr<CaptureSink> console = std::make_shared<CaptureSink>();
    UpgradeData trackData;  // outlives the stations' track
    // Declared after the stores it is given, so it is destroyed before them.
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<UpgradeProcessable> track;
};

}  // namespace fizz::workertest
