// Scene files hold cameras, colliders, sounds, effects, animation controllers, models, materials
// and the sky and fog, field by field.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Material.h"
#include "engine/media/ModelRenderer.h"
#include "engine/media/ParticleEffect.h"
#include "engine/media/RenderSettings.h"
#include "engine/physics/Collider.h"

namespace fizz {
namespace {

TEST(MediaSceneFile, EveryTypeLoadsWithItsFields) {
    Runtime rt;
    std::vector<LoadError> errors;
    // Colours appear in both forms a file may use, a hex string such as "#336699" and an array of
    // four numbers. References to assets are written as "asset:" followed by the asset's id.
    nlohmann::json doc = {
        {"assets",
         {{"coin", {{"type", "AudioClip"}, {"fields", {{"length", 0.4}}}}},
          {"ground",
           {{"type", "Material"},
            {"fields", {{"colors", {{{"name", "_HeightFogColor"}, {"color", "#336699"}}}}}}}},
          {"sky",
           {{"type", "Material"},
            {"fields", {{"colors", {{{"name", "_SkyTint"}, {"color", {0.1, 0.2, 0.3, 1}}}}}}}}}}},
        {"objects",
         {{{"id", "cam"},
           {"tag", "MainCamera"},
           {"behaviours",
            {{{"type", "Camera"},
              {"fields", {{"orthographicSize", 12}, {"nearClipPlane", 1}, {"farClipPlane", 300}}}}}}},
          {{"id", "env"},
           {"behaviours",
            {{{"type", "RenderSettings"},
              {"fields", {{"skybox", "asset:sky"}, {"fog", true}, {"fogColor", "#336699"}}}}}}},
          {{"id", "table"},
           {"behaviours",
            {{{"type", "BoxCollider"}, {"fields", {{"center", {0, 0.5, 0}}, {"size", {2, 1, 3}}}}},
             {{"type", "SphereCollider"}, {"fields", {{"center", {1, 0, 0}}, {"radius", 2}}}},
             {{"type", "ModelRenderer"},
              {"fields", {{"model", "burger_table"}, {"color", "#FF0000"}, {"material", "asset:ground"}}}},
             {{"type", "AudioSource"}, {"fields", {{"clip", "asset:coin"}, {"volume", 0.7}, {"loop", true}}}},
             {{"type", "ParticleEffect"}, {"fields", {{"duration", 2}, {"loop", true}, {"size", 0.5}}}},
             {{"type", "Animator"},
              {"fields", {{"controller", "register"}, {"speed", 0.5}, {"states", {"Cash"}}}}}}}}}}};
    // On failure the reason of the first error is printed; the check for an empty list keeps the
    // message from reading an element that is not there.
    ASSERT_TRUE(rt.LoadSceneFromJson(doc, "media", &errors)) << (errors.empty() ? "" : errors[0].reason);
    Scene& scene = *rt.activeScene();
    GameObject& table = *scene.FindByFileId("table");

    // The camera is reached through Camera::main() and not by its id; its object carries the
    // MainCamera tag in the document.
    EXPECT_FLOAT_EQ(Camera::main()->orthographicSize, 12.0f);
    EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 300.0f);
    EXPECT_EQ(table.GetComponent<BoxCollider>()->size, glm::vec3(2, 1, 3));
    EXPECT_FLOAT_EQ(table.GetComponent<SphereCollider>()->radius, 2.0f);
    auto* model = table.GetComponent<ModelRenderer>();
    EXPECT_EQ(model->model, "burger_table");
    // A hex colour of six digits has no alpha, which then reads as 1: "#FF0000" becomes (1, 0, 0,
    // 1).
    EXPECT_EQ(model->color, glm::vec4(1, 0, 0, 1));
    ASSERT_NE(model->material, nullptr);
    auto* source = table.GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(source->clip->length, 0.4f);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(table.GetComponent<ParticleEffect>()->duration, 2.0f);
    EXPECT_EQ(table.GetComponent<Animator>()->controller, "register");

    // Materials are shared: the level's theme recolours every user; the sky and fog are the scene's.
    Material* ground = model->material;
    // The blue part of "#336699" is 0x99 = 153, and 153 / 255 = 0.6. The tolerance allows for
    // float rounding.
    EXPECT_NEAR(ground->GetColor("_HeightFogColor").z, 0.6f, 1e-6f);
    // Written through the renderer's pointer and read back through the scene's asset, so the next
    // check passes only if both are the same object and not a copy.
    ground->SetColor("_HeightFogColor", {1, 1, 0, 1});
    EXPECT_EQ(dynamic_cast<Material*>(scene.FindAsset("ground"))->GetColor("_HeightFogColor"),
              glm::vec4(1, 1, 0, 1));
    RenderSettings& env = RenderSettings::Of(scene);
    EXPECT_TRUE(env.fog);
    // The sky colour comes from the _SkyTint entry of the skybox material, so it follows that
    // asset and not the fog colour.
    EXPECT_EQ(env.SkyColor(), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    // With no skybox there is no material to read a tint from, and the default sky is returned
    // instead.
    env.skybox = nullptr;
    EXPECT_EQ(env.SkyColor(), RenderSettings::DefaultSky());
}

TEST(MediaSceneFile, AModelWithoutItsNameIsALoadError) {
    Runtime rt;
    std::vector<LoadError> errors;
    // The renderer gives a colour but no model name, and this one missing field makes the whole
    // load return false.
    EXPECT_FALSE(rt.LoadSceneFromJson(
        {{"objects",
          {{{"id", "x"},
            {"behaviours", {{{"type", "ModelRenderer"}, {"fields", {{"color", "#FFFFFF"}}}}}}}}}},
        "bad", &errors));
    // ASSERT stops the test on an empty list, since the next line reads the first element.
    ASSERT_FALSE(errors.empty());
    // The pointer is a path into the document. Only the part naming the first behaviour is
    // searched for, so the rest of the path may change without breaking this check.
    EXPECT_NE(errors[0].pointer.find("/behaviours/0"), std::string::npos) << errors[0].pointer;
}

}  // namespace
}  // namespace fizz
