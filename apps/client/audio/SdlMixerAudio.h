// Sound through SDL2_mixer, playing the synthesised clips.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "apps/client/audio/AudioOutput.h"

namespace fizz {
class Console;
}

namespace fizz::client {

class SdlMixerAudio : public AudioOutput {
public:
    // Opens the audio device; when none exists it says so in one line and plays nothing.
    explicit SdlMixerAudio(Console& console);
    ~SdlMixerAudio() override;

    bool available() const { return open_; }
    int Play(const std::string& clip, float volume) override;
    void Stop(int handle) override;
    void StopAll() override;

private:
    struct Chunk;
    Chunk* Find(const std::string& clip);

    bool open_ = false;
    std::map<std::string, std::unique_ptr<Chunk>> chunks_;
};

}  // namespace fizz::client
