// Reads what the running scene shows (camera, models, effects, canvases, sounds) into a frame's
// draw list. The only part of the client that looks into the scene; it knows no game class. It
// reads the runtime's media registry, which lists what is enabled, and never walks the scene.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "apps/client/render/DrawList.h"
#include "apps/client/ui/CanvasLayout.h"
#include "apps/client/view/ModelBatcher.h"

namespace fizz {
class Canvas;
class ParticleEffect;
class Runtime;
class Scene;
}  // namespace fizz

namespace fizz::client {

class ModelLibrary;
class SpriteLibrary;
class AudioOutput;

class SceneView {
public:
    SceneView(const ModelLibrary& models, const SpriteLibrary& sprites);
    ~SceneView();

    // Fills `list` for the active scene on a screen of `screen` pixels, and `buttons` with
    // where the pressable buttons are.
    void Gather(Runtime& runtime, glm::ivec2 screen, DrawList& list, std::vector<ButtonRegion>& buttons);
    // Plays the sounds the scene started since the last call and stops those it stopped, also
    // those of a source that was disabled or destroyed.
    void PlaySounds(Runtime& runtime, AudioOutput& audio);

    const ModelBatcher::Counts& modelCounts() const { return models_.counts(); }

    // Once after the frame a scene came in: every label of the scene, shown or not yet, as one
    // layer each at the size it is drawn at now, so the renderer can rasterize their glyphs
    // while the scene loads instead of in the frame that first shows a panel. Null otherwise; the
    // layers hold until the next call.
    const UiLayers* TakeTextsToWarm();

private:
    // A sleeper's "z" is laid out at this size in its own layer's units; the layer scales it.
    static constexpr float kSleepLetterSize = 130.0f;
    static UiQuad SleepLetter();
    static void AddSleepLetters(const ParticleEffect& effect, DrawList& list, float pixelsPerWorldUnit,
                                const glm::mat4& facing);

    struct SourceState {
        uint64_t startSerial = 0;
        uint64_t stopSerial = 0;
        uint64_t seen = 0;
        std::vector<int> handles;
    };

    void SortCanvases(Runtime& runtime);

    const SpriteLibrary& sprites_;
    ModelBatcher models_;
    const Scene* lastScene_ = nullptr;
    bool warmPending_ = false;
    UiLayers warm_;
    float warmPixelsPerWorldUnit_ = 1.0f;
    glm::ivec2 warmScreen_{0, 0};
    std::vector<Canvas*> canvases_;  // in drawing order
    uint64_t canvasChanges_ = UINT64_MAX;
    CanvasScratch canvasScratch_;
    std::map<uint64_t, SourceState> sources_;  // by the source's instance id
    uint64_t soundChanges_ = UINT64_MAX;
    uint64_t soundFrame_ = 0;
};

}  // namespace fizz::client
