// Registers the media state (sounds, particle effects, animation controllers, models, materials,
// sky and fog) with the scene-file loader.
#include "engine/media/Animator.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Material.h"
#include "engine/media/ModelRenderer.h"
#include "engine/media/ParticleEffect.h"
#include "engine/media/RenderSettings.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Ties the type and field names used in scene files to C++ members through member pointers, so
// renaming a member leaves the file format alone while changing a string here alters it. Run state
// such as serials and start times is not registered.
void RegisterMediaTypes(TypeRegistry& r) {
    r.Asset<AudioClip>("AudioClip").Field("length", &AudioClip::length);
    // Both are required because the member defaults, an empty name and opaque white, would pass
    // for real values.
    r.Struct<MaterialColor>("MaterialColor")
        .Field("name", &MaterialColor::name, FieldRule::Required)
        .Field("color", &MaterialColor::color, FieldRule::Required);
    r.Asset<Material>("Material").Field("colors", &Material::colors);
    r.Behaviour<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
    // Maps file text to Look values; a new Look needs its own pair here to be named in a file.
    r.Enum<ParticleEffect::Look>({{"Burst", ParticleEffect::Look::Burst}, {"Sleep", ParticleEffect::Look::Sleep}});
    // A negative or non-finite duration is dealt with later, in ParticleEffect::Awake, which logs
    // it and uses 0.
    r.Behaviour<ParticleEffect>("ParticleEffect")
        .Field("duration", &ParticleEffect::duration)
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("look", &ParticleEffect::look)
        .Field("color", &ParticleEffect::color)
        .Field("size", &ParticleEffect::size);
    r.Behaviour<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("defaultState", &Animator::defaultState)
        .Field("parameters", &Animator::parameters)
        .Field("states", &Animator::states)
        .Field("speed", &Animator::speed);
    r.Behaviour<ModelRenderer>("ModelRenderer")
        .Field("model", &ModelRenderer::model, FieldRule::Required)
        .Field("color", &ModelRenderer::color)
        .Field("material", &ModelRenderer::material);
    // The file name RenderSettings stands for the SceneRenderSettings behaviour, not the scene
    // service called RenderSettings, which receives these values in Awake.
    r.Behaviour<SceneRenderSettings>("RenderSettings")
        .Field("skybox", &SceneRenderSettings::skybox)
        .Field("fog", &SceneRenderSettings::fog)
        .Field("fogColor", &SceneRenderSettings::fogColor);
}

}  // namespace fizz
