// What the client draws and plays, listed as it is enabled: model renderers, particle effects,
// canvases and audio sources of the active scene and of the kept objects, and the cameras it
// draws through.
#pragma once

#include "engine/core/Scene.h"
#include "engine/media/EnabledList.h"

namespace fizz {

class AudioSource;
class Camera;
class Canvas;
class ModelRenderer;
class ParticleEffect;
class Runtime;

class MediaRegistry final : public SceneService {
public:
    explicit MediaRegistry(Scene&) {}
    // One registry per runtime. It lives with the kept objects, which last as long as the
    // runtime: an object can move there from the active scene without being disabled.
    static MediaRegistry& Of(Runtime& runtime);

    EnabledList<ModelRenderer> models;
    EnabledList<ParticleEffect> effects;
    EnabledList<Canvas> canvases;
    EnabledList<AudioSource> sounds;
    EnabledList<Camera> cameras;
};

}  // namespace fizz
