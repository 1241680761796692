// A particle effect: a burst or a running effect the client draws where its object is, while it
// plays. It runs on scaled time, so it stands still while the game is frozen.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/media/EnabledList.h"

namespace fizz {

class ParticleEffect : public Behaviour {
public:
    float duration = 1.0f;  // scaled seconds of one run
    bool loop = false;      // runs until stopped
    bool playOnAwake = false;
    // How the client draws it: a burst of pieces flying out, or the "z"s of a sleeper rising.
    enum class Look { Burst, Sleep };
    Look look = Look::Burst;
    glm::vec4 color{1.0f, 0.85f, 0.2f, 1.0f};
    float size = 1.0f;

    // Starts a run from its beginning (also when one is under way). Does nothing on an inactive
    // object or a disabled effect.
    void Play();
    void Stop();
    // True from Play until `duration` scaled seconds have passed (until Stop, when looping).
    bool isPlaying() const;
    // Scaled seconds since the run started; 0 when not playing.
    float elapsed() const;
    // 0..1 through the current run (a looping effect goes round again); 0 when not playing.
    float progress() const;
    // Where it shows: its object's world position.
    glm::vec3 position() const { return transform().position(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    double startedAt_ = 0.0;
    bool playing_ = false;
    EnabledList<ParticleEffect>::Place place_;  // in the runtime's MediaRegistry while enabled
};

}  // namespace fizz
