#include "apps/client/view/SceneView.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/audio/AudioOutput.h"
#include "apps/client/render/ModelLibrary.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Material.h"
#include "engine/media/ModelRenderer.h"
#include "engine/media/ParticleEffect.h"
#include "engine/media/RenderSettings.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

// Without a camera: the whole floor from above and a little in front, 10 units high.
void DefaultCamera(glm::ivec2 screen, DrawList& list) {
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(std::max(screen.y, 1));
    list.view = glm::lookAt(glm::vec3(0, 20, -12), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    list.projection = glm::ortho(-10.0f * aspect, 10.0f * aspect, -10.0f, 10.0f, 0.1f, 200.0f);
}

}  // namespace

void SceneView::Gather(Runtime& runtime, glm::ivec2 screen, DrawList& list, std::vector<ButtonRegion>& buttons) {
    Scene* scene = runtime.activeScene();
    if (!scene) return;

    float pixelsPerWorldUnit = 1.0f;
    if (Camera* camera = Camera::FindMain(runtime)) {
        list.view = camera->worldToCameraMatrix();
        list.projection = camera->projectionMatrix();
        pixelsPerWorldUnit = static_cast<float>(screen.y) / (2.0f * std::max(camera->orthographicSize, 1e-3f));
    } else {
        DefaultCamera(screen, list);
        pixelsPerWorldUnit = static_cast<float>(screen.y) / 20.0f;
    }
    list.sky = RenderSettings::Of(*scene).SkyColor();

    for (ModelRenderer* renderer : scene->FindObjectsOfType<ModelRenderer>()) {
        if (!renderer->isActiveAndEnabled()) continue;
        const Model* model = models_.Find(renderer->model);
        if (!model) {
            if (reportedMissing_.insert(renderer->model).second) {
                runtime.console().Log("client: no model named '" + renderer->model + "' in content/models (object '" +
                                      renderer->gameObject().name + "')");
            }
            continue;
        }
        glm::vec4 tint = renderer->color;
        if (renderer->material && renderer->material->HasColor("_Color")) tint *= renderer->material->GetColor("_Color");
        list.models.push_back({model, renderer->transform().localToWorldMatrix(), tint});
    }
    for (ParticleEffect* effect : scene->FindObjectsOfType<ParticleEffect>()) {
        if (effect->isActiveAndEnabled() && effect->isPlaying()) {
            list.bursts.push_back({effect->position(), effect->progress(), effect->color, effect->size});
        }
    }

    CanvasFrame frame;
    frame.screen = screen;
    frame.viewProjection = list.projection * list.view;
    frame.screenPixelsPerWorldUnit = pixelsPerWorldUnit;
    frame.sprites = &sprites_;
    std::vector<Canvas*> canvases = scene->FindObjectsOfType<Canvas>();
    for (Canvas* kept : runtime.keptScene().FindObjectsOfType<Canvas>()) canvases.push_back(kept);
    // World panels first (under the screen's interface), then screen canvases by sort order.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        const bool aWorld = a->mode == Canvas::Mode::WorldSpace, bWorld = b->mode == Canvas::Mode::WorldSpace;
        if (aWorld != bWorld) return aWorld;
        return a->sortOrder < b->sortOrder;
    });
    for (Canvas* canvas : canvases) LayoutCanvas(*canvas, frame, list.layers, buttons);
}

void SceneView::PlaySounds(Runtime& runtime, AudioOutput& audio) {
    std::set<uint64_t> seen;
    for (AudioSource* source : FindAllAudioSources(runtime)) {
        SourceState& state = sources_[source->InstanceId()];
        seen.insert(source->InstanceId());
        if (source->stopSerial() != state.stopSerial) {
            for (int handle : state.handles) audio.Stop(handle);
            state.handles.clear();
            state.stopSerial = source->stopSerial();
        }
        if (source->startSerial() == state.startSerial) continue;
        for (const auto& start : source->recentStarts()) {
            if (start.serial > state.startSerial && start.clip) {
                const int handle = audio.Play(start.clip->name, start.volume);
                if (handle >= 0) state.handles.push_back(handle);
            }
        }
        state.startSerial = source->startSerial();
        if (state.handles.size() > 16) state.handles.erase(state.handles.begin(), state.handles.end() - 16);
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        it = seen.count(it->first) ? std::next(it) : sources_.erase(it);
    }
}

}  // namespace fizz::client
