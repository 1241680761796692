// The game's sound clips, synthesised at start-up since the project ships no recorded sounds:
// "coin", "click", "blop" and "clap". Mono 16-bit samples.
#include "apps/client/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fizz::client {
namespace {

constexpr float kTwoPi = 6.2831853f;

std::vector<int16_t> ToSamples(const std::vector<float>& wave) {
    std::vector<int16_t> out(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        out[i] = static_cast<int16_t>(std::clamp(wave[i], -1.0f, 1.0f) * 30000.0f);
    }
    return out;
}

size_t Samples(float seconds) { return static_cast<size_t>(seconds * static_cast<float>(kSampleRate)); }

// Two bright bell tones a fifth apart, the second a little later: a coin dropping on a counter.
std::vector<float> Coin() {
    std::vector<float> w(Samples(0.35f));
    for (size_t i = 0; i < w.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float first = std::sin(kTwoPi * 1318.5f * t) * std::exp(-t * 14.0f);
        const float late = t - 0.06f;
        const float second = late > 0 ? std::sin(kTwoPi * 1975.5f * late) * std::exp(-late * 10.0f) : 0.0f;
        w[i] = 0.45f * first + 0.45f * second;
    }
    return w;
}

// A very short filtered tick.
std::vector<float> Click() {
    std::vector<float> w(Samples(0.04f));
    for (size_t i = 0; i < w.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        w[i] = std::sin(kTwoPi * 2200.0f * t) * std::exp(-t * 160.0f) * 0.8f;
    }
    return w;
}

// A soft pitch drop, like a bubble.
std::vector<float> Blop() {
    std::vector<float> w(Samples(0.18f));
    float phase = 0.0f;
    for (size_t i = 0; i < w.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float freq = 900.0f * std::exp(-t * 12.0f) + 180.0f;
        phase += kTwoPi * freq / kSampleRate;
        w[i] = std::sin(phase) * std::exp(-t * 18.0f) * 0.7f;
    }
    return w;
}

// A few noise bursts with fast decay: hands clapping. The noise is a fixed sequence, so the
// clip is the same on every run.
std::vector<float> Clap() {
    std::vector<float> w(Samples(0.5f));
    uint32_t state = 0x12345678u;
    const float starts[] = {0.0f, 0.09f, 0.2f, 0.33f};
    for (size_t i = 0; i < w.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        const float t = static_cast<float>(i) / kSampleRate;
        float env = 0.0f;
        for (float s : starts) {
            if (t >= s) env += std::exp(-(t - s) * 45.0f);
        }
        w[i] = noise * std::min(env, 1.0f) * 0.6f;
    }
    return w;
}

}  // namespace

std::vector<int16_t> SynthesiseClip(const std::string& name) {
    if (name == "coin") return ToSamples(Coin());
    if (name == "click") return ToSamples(Click());
    if (name == "blop") return ToSamples(Blop());
    if (name == "clap") return ToSamples(Clap());
    return {};
}

}  // namespace fizz::client
