// Which models are merged into still scenery and which are drawn as instances, through moves,
// late arrivals, recolouring, departures and the camera's view; and that a merged patch is
// rebuilt exactly when something in it changed.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/render/ModelLibrary.h"
#include "apps/client/view/ModelBatcher.h"
#include "engine/core/Runtime.h"
#include "engine/media/MediaRegistry.h"
#include "engine/media/ModelRenderer.h"

namespace fizz::client {
namespace {

using nlohmann::json;

json RendererObject(const std::string& id, const std::string& model, glm::vec3 at, bool active = true) {
    return {{"id", id},
            {"active", active},
            {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"behaviours", {{{"type", "ModelRenderer"}, {"fields", {{"model", model}}}}}}};
}

class ModelBatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        models.LoadFolder(std::string(FIZZ_SOURCE_DIR) + "/content/models", errors);
        ASSERT_TRUE(errors.empty());
        json group = {{"id", "group"}, {"children", {RendererObject("chair", "chair", {2, 0, 0})}}};
        ASSERT_TRUE(runtime.LoadSceneFromJson({{"objects",
                                                {RendererObject("floor", "floor_tile", {0, 0, 0}), group,
                                                 RendererObject("plate", "dirty_plate", {-2, 0.8f, 0}, false),
                                                 RendererObject("far", "chair", {500, 0, 0})}}},
                                              "batcher"));
    }

    // Runs frames, gathering each, and keeps the last frame's list.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime.Frame(1.0f / 60.0f);
            list.Clear();
            const auto& listed = MediaRegistry::Of(runtime).models;
            batcher.Gather(listed.items(), listed.changes(), first, camera, runtime.console(), list);
            first = false;
        }
    }
    size_t InstancedParts() const {
        size_t n = 0;
        for (const auto& shape : list.parts) n += shape.size();
        return n;
    }
    GameObject& Object(const char* id) { return *runtime.activeScene()->FindByFileId(id); }

    Runtime runtime;
    ModelLibrary models;
    ModelBatcher batcher{models};
    // Looking down on the origin, 40 units across: "far" is out of view.
    const Frustum camera{glm::ortho(-20.0f, 20.0f, -20.0f, 20.0f, -100.0f, 100.0f) *
                         glm::lookAt(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1))};
    DrawList list;
    bool first = true;
};

TEST_F(ModelBatcherTest, StillModelsAreMergedAndWhatMovesOrComesLateIsInstanced) {
    const ModelRenderer* floor = Object("floor").GetComponent<ModelRenderer>();
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        size_t merged, instanced, instancedParts, meshesInView;
        bool rebuilt;
    };
    const std::vector<Step> steps = {
        {"loaded: what is there is merged; the far patch is out of view", [] {}, 1, 3, 0, 0, 1, true},
        {"nothing changes: nothing is rebuilt", [] {}, 5, 3, 0, 0, 1, false},
        {"a merged chair moved and put back before the frame is drawn stays merged",
         [&] {
             Transform& t = Object("far").transform();
             const glm::vec3 at = t.localPosition();
             t.SetLocalPosition(at + glm::vec3(1, 0, 0));
             t.SetLocalPosition(at);
         },
         1, 3, 0, 0, 1, false},
        {"the chair's parent moves: the chair is drawn as instances",
         [&] { Object("group").transform().SetLocalPosition({1, 0, 0}); }, 1, 2, 1, 3, 1, true},
        {"standing still again it stays an instance", [] {}, 2 * ModelBatcher::kSettleFrames, 2, 1, 3, 1, false},
        {"a plate appears: an instance at first", [&] { Object("plate").SetActive(true); }, 1, 2, 2, 5, 1, false},
        {"after standing still it is merged into a patch of late-comers", [] {}, ModelBatcher::kSettleFrames, 3, 1, 3, 2, true},
        {"the floor is recoloured: an instance, and its patch is left empty",
         [&] { const_cast<ModelRenderer*>(floor)->color = {1, 0, 0, 1}; }, 1, 2, 2, 5, 1, true},
        {"the far chair goes: its patch is rebuilt", [&] { Object("far").SetActive(false); }, 1, 1, 2, 5, 1, true},
        {"an instance out of view is left out", [&] { Object("group").transform().SetLocalPosition({300, 0, 0}); }, 1, 1, 2, 2,
         1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t rebuildsBefore = batcher.counts().rebuilds;
        step.act();
        Frames(step.frames);
        EXPECT_EQ(batcher.counts().merged, step.merged);
        EXPECT_EQ(batcher.counts().instanced, step.instanced);
        EXPECT_EQ(InstancedParts(), step.instancedParts);
        EXPECT_EQ(list.scenery.size(), step.meshesInView);
        EXPECT_EQ(batcher.counts().rebuilds > rebuildsBefore, step.rebuilt);
    }
}

TEST_F(ModelBatcherTest, AMergedMeshHoldsItsModelsWhereTheyStandInTheirColours) {
    Frames(1);
    ASSERT_EQ(list.scenery.size(), 1u);
    const SceneryMesh& mesh = *list.scenery[0];
    // The floor tile (2 x 0.1 x 2 round the origin) and the chair two units along x.
    EXPECT_NEAR(mesh.min.x, -1.0f, 1e-4f);
    EXPECT_GT(mesh.max.x, 2.0f);
    const Model& chair = *models.Find("chair");
    const Model& tile = *models.Find("floor_tile");
    EXPECT_EQ(mesh.vertices.front().color, tile.parts.front().color);
    EXPECT_EQ(mesh.vertices.back().color, chair.parts.back().color);
    // Moving the chair gives its patch a new build, so the renderer uploads it again.
    const uint64_t build = mesh.build;
    Object("chair").transform().SetLocalPosition({3, 0, 0});
    Frames(1);
    ASSERT_EQ(list.scenery.size(), 1u);
    EXPECT_NE(list.scenery[0]->build, build);
    EXPECT_LT(list.scenery[0]->max.x, 1.5f) << "only the floor is left merged";
}

// Late-comers merge at different frames and a patch that loses a member is rebuilt from what it
// held: each time the patch holds exactly the vertices, in the order and bounds, of the same
// models merged in one go, and each build found room made for it while its models settled.
TEST_F(ModelBatcherTest, ALatePatchBuiltPieceByPieceHoldsWhatOneBuildOfItsMembersWould) {
    Frames(1);
    const size_t freshBefore = batcher.counts().rebuildsInFreshMemory;
    auto place = [&](const char* name, const char* model, glm::vec3 at) {
        GameObject& object = runtime.activeScene()->CreateObject(name);
        object.transform().SetLocalPosition(at);
        object.transform().SetLocalEulerAngles({0, 30, 0});
        object.AddComponent<ModelRenderer>()->model = model;
        return &object;
    };
    GameObject* crate = place("crate", "crate", {3, 0, 4});
    Frames(ModelBatcher::kSettleFrames / 2 + 5);
    GameObject* plant = place("plant", "plant", {6, 0, 1.5f});
    GameObject* tray = place("tray", "tray", {1, 0.8f, 3});
    Frames(ModelBatcher::kSettleFrames);  // the crate merged
    Frames(ModelBatcher::kSettleFrames);  // the plant and the tray joined it

    // One build of the given renderers, at a scene's start, in a batcher of its own.
    auto patchOf = [&](std::vector<ModelRenderer*> renderers) {
        ModelBatcher once{models};
        DrawList own;
        once.Gather(renderers, 1, true, camera, runtime.console(), own);
        EXPECT_EQ(own.scenery.size(), 1u);
        return own.scenery.empty() ? SceneryMesh{} : *own.scenery[0];
    };
    auto latePatch = [&]() -> const SceneryMesh* {
        for (const SceneryMesh* mesh : list.scenery) {
            if (mesh->min.x > 0.0f) return mesh;  // not the floor's and the chair's
        }
        return nullptr;
    };
    auto expectSame = [](const SceneryMesh& got, const SceneryMesh& want) {
        ASSERT_EQ(got.vertices.size(), want.vertices.size());
        for (size_t i = 0; i < got.vertices.size(); ++i) {
            ASSERT_EQ(got.vertices[i].position, want.vertices[i].position) << "vertex " << i;
            ASSERT_EQ(got.vertices[i].normal, want.vertices[i].normal) << "vertex " << i;
            ASSERT_EQ(got.vertices[i].color, want.vertices[i].color) << "vertex " << i;
        }
        EXPECT_EQ(got.min, want.min);
        EXPECT_EQ(got.max, want.max);
    };
    auto renderer = [](GameObject* o) { return o->GetComponent<ModelRenderer>(); };
    {
        SCOPED_TRACE("three late-comers, merged in two frames");

        const SceneryMesh* late = latePatch();
        ASSERT_NE(late, nullptr);
        expectSame(*late, patchOf({renderer(crate), renderer(plant), renderer(tray)}));
    }
    {
        SCOPED_TRACE("the plant goes");
        plant->SetActive(false);
        Frames(1);
        const SceneryMesh* late = latePatch();
        ASSERT_NE(late, nullptr);
        expectSame(*late, patchOf({renderer(crate), renderer(tray)}));
    }
    EXPECT_EQ(batcher.counts().rebuildsInFreshMemory, freshBefore);
    {
        SCOPED_TRACE("the plant comes back: it sorts before the tray, so the patch builds in its spare");
        plant->SetActive(true);
        Frames(ModelBatcher::kSettleFrames + 1);
        const SceneryMesh* late = latePatch();
        ASSERT_NE(late, nullptr);
        expectSame(*late, patchOf({renderer(crate), renderer(plant), renderer(tray)}));
    }
}

}  // namespace
}  // namespace fizz::client
