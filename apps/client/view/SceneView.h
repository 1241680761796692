// Reads what the running scene shows (camera, models, effects, canvases, sounds) into a frame's
// draw list. The only part of the client that looks into the scene; it knows no game class.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/client/render/DrawList.h"
#include "apps/client/ui/CanvasLayout.h"

namespace fizz {
class Runtime;
}

namespace fizz::client {

class ModelLibrary;
class SpriteLibrary;
class AudioOutput;

class SceneView {
public:
    SceneView(const ModelLibrary& models, const SpriteLibrary& sprites) : models_(models), sprites_(sprites) {}

    // Fills `list` for the active scene on a screen of `screen` pixels, and `buttons` with
    // where the pressable buttons are.
    void Gather(Runtime& runtime, glm::ivec2 screen, DrawList& list, std::vector<ButtonRegion>& buttons);
    // Plays the sounds the scene started since the last call and stops those it stopped.
    void PlaySounds(Runtime& runtime, AudioOutput& audio);

private:
    struct SourceState {
        uint64_t startSerial = 0;
        uint64_t stopSerial = 0;
        std::vector<int> handles;
    };

    const ModelLibrary& models_;
    const SpriteLibrary& sprites_;
    std::set<std::string> reportedMissing_;
    std::map<uint64_t, SourceState> sources_;  // by the source's instance id
};

}  // namespace fizz::client
