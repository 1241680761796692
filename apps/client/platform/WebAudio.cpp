// Sound through the page's Web Audio, playing the synthesised clips. Browsers let a page make
// sound only after the player touched it, so the audio starts at the first touch, click or key,
// and what the game plays before that is silent.
#include "apps/client/platform/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "apps/client/audio/ClipSynth.h"
#include "engine/core/Console.h"

// The page side: one AudioContext, made at once but resumed by the first gesture; a buffer per
// clip; each playing sound a source node under a handle.
EM_JS(int, fizz_audio_open, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    const audio = { context: new Context(), buffers: {}, playing: {}, next: 1 };
    const resume = () => {
        if (audio.context.state !== 'running') audio.context.resume();
    };
    for (const type of ['touchend', 'mousedown', 'keydown']) window.addEventListener(type, resume, { capture: true });
    Module.fizzAudio = audio;
    return 1;
});

EM_JS(int, fizz_audio_ready, (), { return Module.fizzAudio && Module.fizzAudio.context.state === 'running' ? 1 : 0; });

EM_JS(void, fizz_audio_upload, (const char* name, const int16_t* samples, int count, int rate), {
    const audio = Module.fizzAudio;
    const buffer = audio.context.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    const base = samples >> 1;
    for (let i = 0; i < count; ++i) data[i] = HEAP16[base + i] / 32768;
    audio.buffers[UTF8ToString(name)] = buffer;
});

EM_JS(int, fizz_audio_play, (const char* name, float volume), {
    const audio = Module.fizzAudio;
    const buffer = audio.buffers[UTF8ToString(name)];
    if (!buffer) return -1;
    const source = audio.context.createBufferSource();
    const gain = audio.context.createGain();
    gain.gain.value = volume;
    source.buffer = buffer;
    source.connect(gain).connect(audio.context.destination);
    const handle = audio.next++;
    audio.playing[handle] = source;
    source.onended = () => { delete audio.playing[handle]; };
    source.start();
    return handle;
});

EM_JS(void, fizz_audio_stop, (int handle), {
    const audio = Module.fizzAudio;
    const source = audio && audio.playing[handle];
    if (source) {
        source.stop();
        delete audio.playing[handle];
    }
});

EM_JS(void, fizz_audio_stop_all, (), {
    const audio = Module.fizzAudio;
    if (!audio) return;
    for (const handle of Object.keys(audio.playing)) audio.playing[handle].stop();
    audio.playing = {};
});

EM_JS(void, fizz_audio_close, (), {
    if (Module.fizzAudio) Module.fizzAudio.context.close();
    Module.fizzAudio = undefined;
});

namespace fizz::client {

WebAudio::WebAudio(Console& console) {
    available_ = fizz_audio_open() != 0;
    if (!available_) console.Log("This browser has no Web Audio: the game plays without sound.");
}

WebAudio::~WebAudio() {
    if (available_) fizz_audio_close();
}

int WebAudio::Play(const std::string& clip, float volume) {
    if (!available_ || !fizz_audio_ready()) return -1;
    if (uploaded_.insert(clip).second) {
        const std::vector<int16_t> samples = SynthesiseClip(clip);
        if (!samples.empty()) fizz_audio_upload(clip.c_str(), samples.data(), static_cast<int>(samples.size()), kSampleRate);
    }
    return fizz_audio_play(clip.c_str(), std::clamp(volume, 0.0f, 1.0f));
}

void WebAudio::Stop(int handle) {
    if (available_ && handle >= 0) fizz_audio_stop(handle);
}

void WebAudio::StopAll() {
    if (available_) fizz_audio_stop_all();
}

}  // namespace fizz::client
