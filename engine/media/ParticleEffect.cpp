// Run state of a particle effect, measured from the scaled clock so nothing ticks per frame.
#include "engine/media/ParticleEffect.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/MediaRegistry.h"

namespace fizz {

void ParticleEffect::Awake() {
    if (duration >= 0.0f && std::isfinite(duration)) return;
    runtime().console().Log(fmt::format("ParticleEffect on \"{}\": duration {} is not a duration, using 0",
                                        gameObject().name, duration));
    duration = 0.0f;
}

void ParticleEffect::Play() {
    if (!isActiveAndEnabled()) return;
    startedAt_ = time().time;
    playing_ = true;
}

void ParticleEffect::Stop() { playing_ = false; }

float ParticleEffect::elapsed() const {
    if (!playing_) return 0.0f;
    return static_cast<float>(time().time - startedAt_);
}

bool ParticleEffect::isPlaying() const {
    return playing_ && (loop || time().time - startedAt_ < static_cast<double>(duration));
}

float ParticleEffect::progress() const {
    if (!isPlaying() || !(duration > 0.0f)) return 0.0f;
    float e = elapsed();
    return loop ? std::fmod(e, duration) / duration : e / duration;
}

void ParticleEffect::OnEnable() {
    MediaRegistry::Of(runtime()).effects.Add(*this, place_);
    if (playOnAwake) Play();
}

// An effect on an object that is switched off is gone, not paused.
void ParticleEffect::OnDisable() {
    Stop();
    MediaRegistry::Of(runtime()).effects.Remove(place_);
}

}  // namespace fizz
