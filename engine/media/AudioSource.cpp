// Playing state of an audio source on real time, and the scan of every source of the loaded scenes.
#include "engine/media/AudioSource.h"

#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/MediaRegistry.h"

namespace fizz {

double AudioSource::Now() const { return runtime().time().unscaledTime; }

bool AudioSource::Sounding(const Voice& v, bool looping) const {
    return v.clip && (looping || Now() - v.startedAt < static_cast<double>(v.clip->length));
}

void AudioSource::RecordStart(const AudioClip* c, float vol, bool looping) {
    // Raised before use, so the first start has serial 1. The slot is the serial modulo
    // kRecentStarts, so a new start overwrites the oldest one.
    ++startSerial_;
    starts_[startSerial_ % kRecentStarts] = Start{c, vol, looping, startSerial_};
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    main_ = Voice{clip, Now()};
    mainPlaying_ = true;
    RecordStart(clip, volume, loop);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    oneShots_[nextOneShot_] = Voice{oneShot, Now()};
    // Slots are taken in turn without checking whether they are free: once all kVoices are used,
    // the next one-shot replaces the oldest, even if it still sounds.
    nextOneShot_ = (nextOneShot_ + 1) % kVoices;
    RecordStart(oneShot, volume * volumeScale, false);
}

void AudioSource::Stop() {
    // Asked before the voices are cleared, as it would be false afterwards. Stopping a silent
    // source leaves stopSerial_ alone.
    bool any = isPlaying();
    mainPlaying_ = false;
    main_ = Voice{};
    oneShots_.fill(Voice{});
    if (any) ++stopSerial_;
}

bool AudioSource::isPlaying() const {
    // Reads loop as it is now, so switching it off mid-play ends the sound once the clip's length
    // has passed since its start.
    if (mainPlaying_ && Sounding(main_, loop)) return true;
    for (const Voice& v : oneShots_) {
        if (Sounding(v, false)) return true;
    }
    return false;
}

void AudioSource::OnEnable() {
    MediaRegistry::Of(runtime()).sounds.Add(*this, place_);
    if (playOnAwake) Play();
}

// Disabling a source (the sound switch) or its object silences it; the client stops the sounds of
// a source that leaves the registry.
void AudioSource::OnDisable() {
    Stop();
    MediaRegistry::Of(runtime()).sounds.Remove(place_);
}

namespace {

void Collect(const Transform& t, std::vector<AudioSource*>& out) {
    const GameObject& o = t.gameObject();
    // An inactive object ends the walk for its whole subtree. Disabled sources on active objects
    // are still collected.
    if (!o.activeInHierarchy()) return;
    for (const auto& b : o.behaviours()) {
        if (auto* s = dynamic_cast<AudioSource*>(b.get())) out.push_back(s);
    }
    for (const Transform* child : t.children()) Collect(*child, out);
}

}  // namespace

std::vector<AudioSource*> FindAllAudioSources(Runtime& runtime) {
    std::vector<AudioSource*> out;
    for (const Scene* scene : {static_cast<const Scene*>(runtime.activeScene()),
                               static_cast<const Scene*>(&runtime.keptScene())}) {
        if (!scene) continue;
        for (const GameObject* root : scene->roots()) Collect(root->transform(), out);
    }
    return out;
}

}  // namespace fizz
