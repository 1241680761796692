// Gathering a frame from the media registry: camera, models, effects, canvases in order, sounds.
#include "apps/client/view/SceneView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "apps/client/audio/AudioOutput.h"
#include "apps/client/render/Frustum.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/MediaRegistry.h"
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

// The active scene's objects in file order (parents before children), then the kept objects':
// the order in which a walk of the scenes meets them.
bool MetFirst(Runtime& runtime, const GameObject& a, const GameObject& b) {
    if (&a.scene() != &b.scene()) return &a.scene() != &runtime.keptScene();
    constexpr size_t kDeepest = 32;
    std::array<const Transform*, kDeepest> pathA{}, pathB{};
    size_t depthA = 0, depthB = 0;
    for (const Transform* t = &a.transform(); t; t = t->parent()) {
        if (depthA == kDeepest) return a.InstanceId() < b.InstanceId();
        pathA[depthA++] = t;
    }
    for (const Transform* t = &b.transform(); t; t = t->parent()) {
        if (depthB == kDeepest) return a.InstanceId() < b.InstanceId();
        pathB[depthB++] = t;
    }
    // From the roots down, to where the two lines part.
    size_t i = 0;
    while (i < depthA && i < depthB && pathA[depthA - 1 - i] == pathB[depthB - 1 - i]) ++i;
    if (i == depthA || i == depthB) return depthA < depthB;  // one holds the other: the parent first
    const Transform* branchA = pathA[depthA - 1 - i];
    const Transform* branchB = pathB[depthB - 1 - i];
    if (i == 0) return a.scene().RootIndexOf(&branchA->gameObject()) < b.scene().RootIndexOf(&branchB->gameObject());
    return branchA->GetSiblingIndex() < branchB->GetSiblingIndex();
}

bool DrawnBefore(const Canvas* a, const Canvas* b) {
    // World panels first (under the screen's interface), then screen canvases by sort order.
    const bool aWorld = a->mode == Canvas::Mode::WorldSpace, bWorld = b->mode == Canvas::Mode::WorldSpace;
    if (aWorld != bWorld) return aWorld;
    return a->sortOrder < b->sortOrder;
}

}  // namespace

SceneView::SceneView(const ModelLibrary& models, const SpriteLibrary& sprites) : sprites_(sprites), models_(models) {}

SceneView::~SceneView() = default;

// Three "z"s, each rising, growing and fading in turn over the effect's run (layer units of a
// hundredth of the effect's size). A letter grows through its own layer's scale, not through its
// font size: its glyph is rasterized once, at the largest size, and drawn smaller. A font size
// that changed every frame made the atlas rasterize a new glyph in every frame of the first
// cycles, the slowest frames of a run.
UiQuad SceneView::SleepLetter() {
    UiQuad q;
    q.min = glm::vec2(-0.5f * kSleepLetterSize);
    q.size = glm::vec2(kSleepLetterSize);
    q.text = "z";
    q.fontSize = kSleepLetterSize;
    q.bold = true;
    return q;
}

void SceneView::AddSleepLetters(const ParticleEffect& effect, DrawList& list, float pixelsPerWorldUnit,
                                const glm::mat4& facing) {
    constexpr float kLargest = kSleepLetterSize;
    const float unit = 0.01f * effect.size;
    const glm::mat4 base = list.projection * list.view * glm::translate(glm::mat4(1.0f), effect.position()) * facing *
                           glm::scale(glm::mat4(1.0f), glm::vec3(unit));
    const float progress = effect.progress();
    for (int i = 0; i < 3; ++i) {
        const float phase = std::fmod(progress + static_cast<float>(i) / 3.0f, 1.0f);
        const float grow = (70.0f + 60.0f * phase) / kLargest;
        UiLayer& layer = list.layers.Add();
        layer.transform = base * glm::translate(glm::mat4(1.0f), glm::vec3(-20.0f + 90.0f * phase, 180.0f * phase, 0.0f)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(grow, grow, 1.0f));
        layer.pixelsPerUnit = unit * pixelsPerWorldUnit;  // the largest size's pixels, whatever the scale
        UiQuad q = SleepLetter();
        const float alpha = std::sin(3.14159265f * phase);
        q.color = glm::vec4(glm::vec3(effect.color), effect.color.w * alpha);
        q.outline = glm::vec4(glm::vec3(effect.color) * 0.35f, effect.color.w * alpha);
        layer.quads.push_back(q);
    }
}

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
    const Frustum frustum(list.projection * list.view);
    MediaRegistry& registry = MediaRegistry::Of(runtime);

    const bool sceneStarted = scene != lastScene_;
    lastScene_ = scene;
    if (sceneStarted) {
        warmPending_ = true;
        warmPixelsPerWorldUnit_ = pixelsPerWorldUnit;
        warmScreen_ = screen;
    }
    models_.Gather(registry.models.items(), registry.models.changes(), sceneStarted, frustum, runtime.console(), list);

    // A sleeper's "z"s face the camera whichever way the sleeper stands.
    const glm::mat4 facing(glm::transpose(glm::mat3(list.view)));
    for (const ParticleEffect* effect : registry.effects.items()) {
        if (!effect->isPlaying()) continue;
        const glm::vec3 at = effect->position();
        if (effect->look == ParticleEffect::Look::Sleep) {
            if (frustum.SeesSphere(at, effect->size + 1.0f)) AddSleepLetters(*effect, list, pixelsPerWorldUnit, facing);
            continue;
        }
        // The cubes fly out at most 1.5 sizes and rise at most half a size above a point one unit up.
        if (frustum.SeesSphere(at + glm::vec3(0.0f, 1.0f, 0.0f), effect->size * 1.8f + 0.5f)) {
            list.bursts.push_back({at, effect->progress(), effect->color, effect->size});
        }
    }

    CanvasFrame frame;
    frame.screen = screen;
    frame.viewProjection = list.projection * list.view;
    frame.screenPixelsPerWorldUnit = pixelsPerWorldUnit;
    frame.sprites = &sprites_;
    frame.scratch = &canvasScratch_;
    SortCanvases(runtime);
    for (const Canvas* canvas : canvases_) LayoutCanvas(*canvas, frame, list.layers, buttons);
}

// A restaurant opens with the camera zooming out from a closer view, and what the world shows
// (panels over the floor, a sleeper's "z") shrinks with it, on a phone's screen by a quarter. Each
// pixel size a text passes through would meet the font's set-up for that size (about 0.3 ms) in
// the frame that first shows it, so world texts are rasterized at every size from the one they
// have now down to this share of it.
namespace {

constexpr float kWorldTextsShrinkTo = 0.7f;

// One layer for each whole pixel size of the text from `pixelsPerUnit`'s down to the share,
// laid out as a layer at that size lays it out.
void AddShrinkingSizes(UiLayers& out, const UiQuad& quad, float pixelsPerUnit) {
    if (!(quad.fontSize > 0.0f)) return;
    const long now = std::lround(quad.fontSize * pixelsPerUnit);
    const long least = std::max(4L, std::lround(static_cast<float>(now) * kWorldTextsShrinkTo));
    for (long pixels = now; pixels >= least; --pixels) {
        UiLayer& layer = out.Add();
        layer.pixelsPerUnit = static_cast<float>(pixels) / quad.fontSize;
        layer.quads.push_back(quad);
    }
}

}  // namespace

// Each label's text at the size its canvas draws it now (a world panel's size follows the camera,
// so one that zooms later still meets new sizes; a text that changes meets new glyphs, but for
// the digits of one that holds a number). The
// sizes world texts pass through as the camera zooms out come last, so that when the atlas is
// half full it is they that are left to the frames.
const UiLayers* SceneView::TakeTextsToWarm() {
    warm_.Clear();
    if (!warmPending_ || !lastScene_) return nullptr;
    warmPending_ = false;
    UiLayers& out = warm_;
    std::vector<std::pair<UiQuad, float>> world;  // a world text and its pixels per unit now
    for (const Label* label : lastScene_->FindObjectsOfType<Label>(true)) {
        const Canvas* canvas = nullptr;
        for (const Transform* t = &label->transform(); t && !canvas; t = t->parent()) {
            for (const auto& b : t->gameObject().behaviours()) {
                if ((canvas = dynamic_cast<const Canvas*>(b.get()))) break;
            }
        }
        if (!canvas || label->text.empty()) continue;
        UiLayer& layer = out.Add();
        const bool onScreen = canvas->mode == Canvas::Mode::ScreenSpace;
        layer.pixelsPerUnit = onScreen ? ScreenScale(*canvas, warmScreen_) : canvas->worldUnitsPerPixel * warmPixelsPerWorldUnit_;
        UiQuad q;
        q.size = label->size;
        q.text = label->text;
        q.fontSize = label->fontSize;
        q.bold = label->bold;
        layer.quads.push_back(q);
        if (!onScreen) world.emplace_back(q, layer.pixelsPerUnit);
        // A text with a number in it is mostly one that changes (a price, a count, a timer), and
        // often already in the next frames: all the digits, on one line wide enough not to shrink.
        if (std::any_of(label->text.begin(), label->text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            UiQuad digits = q;
            digits.text = "0123456789";
            digits.size.x = 1e6f;
            layer.quads.push_back(digits);
            if (!onScreen) world.emplace_back(digits, layer.pixelsPerUnit);
        }
    }
    for (const ParticleEffect* effect : lastScene_->FindObjectsOfType<ParticleEffect>(true)) {
        // As AddSleepLetters lays a letter out: the layer's units are a hundredth of the effect's size.
        if (effect->look == ParticleEffect::Look::Sleep) world.emplace_back(SleepLetter(), 0.01f * effect->size * warmPixelsPerWorldUnit_);
    }
    for (const auto& [quad, pixelsPerUnit] : world) AddShrinkingSizes(out, quad, pixelsPerUnit);
    return out.empty() ? nullptr : &out;
}

// Canvases are drawn world panels first, then by sort order, then in the order a walk of the scene
// meets them. That order changes only when canvases come or go (or one changes its sort order).
void SceneView::SortCanvases(Runtime& runtime) {
    const auto& listed = MediaRegistry::Of(runtime).canvases;
    // (The list is read only while nothing came or went: a canvas that went may be destroyed.)
    if (listed.changes() == canvasChanges_ && std::is_sorted(canvases_.begin(), canvases_.end(), DrawnBefore)) return;
    canvasChanges_ = listed.changes();
    canvases_.assign(listed.items().begin(), listed.items().end());
    std::sort(canvases_.begin(), canvases_.end(), [&](const Canvas* a, const Canvas* b) {
        if (DrawnBefore(a, b)) return true;
        if (DrawnBefore(b, a)) return false;
        return MetFirst(runtime, a->gameObject(), b->gameObject());
    });
}

void SceneView::PlaySounds(Runtime& runtime, AudioOutput& audio) {
    const auto& listed = MediaRegistry::Of(runtime).sounds;
    ++soundFrame_;
    for (const AudioSource* source : listed.items()) {
        SourceState& state = sources_[source->InstanceId()];
        state.seen = soundFrame_;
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
    if (listed.changes() == soundChanges_) return;
    soundChanges_ = listed.changes();
    // A source that left the list was disabled (which silences it) or destroyed.
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (it->second.seen == soundFrame_) {
            ++it;
            continue;
        }
        for (int handle : it->second.handles) audio.Stop(handle);
        it = sources_.erase(it);
    }
}

}  // namespace fizz::client
