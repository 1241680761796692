// Sound through SDL2_mixer, playing the synthesised clips.
#include "apps/client/audio/SdlMixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "apps/client/audio/ClipSynth.h"
#include "engine/core/Console.h"

namespace fizz::client {

// Plays named clips by synthesising each one on first use and keeping it in a cache for the life
// of the object. Play goes through Find to get the cached clip, and the mixer channel it starts on
// is the handle that Stop takes. Everything depends on open_, which is set once both the audio
// subsystem and the device are up.
struct SdlMixerAudio::Chunk {
    std::vector<int16_t> samples;
    // Points into samples without copying them, so that vector must not change or go away while
    // the chunk exists.
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

SdlMixerAudio::SdlMixerAudio(Console& console) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        console.Log(std::string("No audio (") + SDL_GetError() + "): the game plays without sound.");
        return;
    }
    // Find hands over raw samples with no conversion, so rate, sample format and channel count
    // here must match what SynthesiseClip makes.
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 1, 1024) != 0) {
        console.Log(std::string("No audio device (") + Mix_GetError() + "): the game plays without sound.");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    // Playback stops first, then the chunks go while the mixer is still open, since they are freed
    // through it.
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerAudio::Chunk* SdlMixerAudio::Find(const std::string& clip) {
    // A name that yields no samples keeps its slot with a null chunk, so it is synthesised only
    // once.
    auto& slot = chunks_[clip];
    if (!slot) {
        slot = std::make_unique<Chunk>();
        slot->samples = SynthesiseClip(clip);
        if (!slot->samples.empty()) {
            slot->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(slot->samples.data()),
                                            static_cast<Uint32>(slot->samples.size() * sizeof(int16_t)));
        }
    }
    return slot->chunk ? slot.get() : nullptr;
}

int SdlMixerAudio::Play(const std::string& clip, float volume) {
    if (!open_) return -1;
    Chunk* chunk = Find(clip);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk->chunk, 0);
    // The channel is known only after playback starts. A volume of 0.5 becomes 64 of 128.
    if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return channel;
}

// A channel may have moved on to another sound since; stopping it then cuts that one short,
// which for the game's short clips is inaudible.
void SdlMixerAudio::Stop(int handle) {
    if (open_ && handle >= 0) Mix_HaltChannel(handle);
}

void SdlMixerAudio::StopAll() {
    if (open_) Mix_HaltChannel(-1);
}

}  // namespace fizz::client
