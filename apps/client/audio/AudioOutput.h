// Where the client's sounds go. Without an audio device the game plays on in silence.
#pragma once

#include <string>

namespace fizz::client {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Plays a clip from its start and returns a handle to stop it by; an unknown clip name plays
    // nothing and returns -1.
    virtual int Play(const std::string& clip, float volume) = 0;
    virtual void Stop(int handle) = 0;
    virtual void StopAll() = 0;
};

class SilentAudio : public AudioOutput {
public:
    int Play(const std::string&, float) override { return -1; }
    void Stop(int) override {}
    void StopAll() override {}
};

}  // namespace fizz::client
