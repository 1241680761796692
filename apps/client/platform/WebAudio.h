// Sound through the page's Web Audio, playing the synthesised clips. Browsers let a page make
// sound only after the player touched it, so the audio starts at the first touch, click or key,
// and what the game plays before that is silent.
#pragma once

#include <set>
#include <string>

#include "apps/client/audio/AudioOutput.h"

namespace fizz {
class Console;
}

namespace fizz::client {

class WebAudio : public AudioOutput {
public:
    // Says in one line when the page has no Web Audio; the game then plays without sound.
    explicit WebAudio(Console& console);
    ~WebAudio() override;

    int Play(const std::string& clip, float volume) override;
    void Stop(int handle) override;
    void StopAll() override;

private:
    bool available_ = false;
    std::set<std::string> uploaded_;  // clips the page holds as audio buffers
};

}  // namespace fizz::client
