// An audio source: the clip an object plays, whether it is playing, and the starts and stops the
// client turns into sound. Clips run in real time, so a sound goes on while the time scale is 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/media/EnabledList.h"

namespace fizz {

class AudioClip;
class Runtime;

class AudioSource : public Behaviour {
public:
    AudioClip* clip = nullptr;
    float volume = 1.0f;  // 0..1
    bool loop = false;
    // Plays `clip` each time the source becomes enabled on an active object (music).
    bool playOnAwake = false;

    // Plays `clip` from its start, cutting short what `clip` was playing. Does nothing without a
    // clip or while the source is disabled or its object inactive.
    void Play();
    // Plays a clip once over whatever already plays (sound effects through one source).
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
    // Silences everything this source plays.
    void Stop();
    // True until the clip's length has passed in real time (always, for a looping clip), or while
    // a one-shot still sounds.
    bool isPlaying() const;

    // --- read by the client ---
    struct Start {
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        uint64_t serial = 0;  // increases by one with every start of this source
    };
    static constexpr size_t kRecentStarts = 16;
    // The latest starts, start n at index n % kRecentStarts. A client that remembers the last
    // serial it played finds every start since (up to kRecentStarts between two looks).
    const std::array<Start, kRecentStarts>& recentStarts() const { return starts_; }
    uint64_t startSerial() const { return startSerial_; }
    // Increases with every Stop that silenced something; the client stops this source's sounds.
    uint64_t stopSerial() const { return stopSerial_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        double startedAt = 0.0;
    };
    static constexpr size_t kVoices = 8;
    double Now() const;
    bool Sounding(const Voice& v, bool looping) const;
    void RecordStart(const AudioClip* c, float vol, bool looping);

    Voice main_;
    bool mainPlaying_ = false;
    std::array<Voice, kVoices> oneShots_{};
    size_t nextOneShot_ = 0;
    std::array<Start, kRecentStarts> starts_{};
    uint64_t startSerial_ = 0;
    uint64_t stopSerial_ = 0;
    EnabledList<AudioSource>::Place place_;  // in the runtime's MediaRegistry while enabled
};

// Every audio source on an object active in the hierarchy, in the active scene and then among the
// kept objects, enabled or not: what the ad layer stops while an advertisement is on screen.
std::vector<AudioSource*> FindAllAudioSources(Runtime& runtime);

}  // namespace fizz
