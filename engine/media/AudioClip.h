// A sound as the game knows it: its name (the client finds the sound by it) and its length.
#pragma once

#include "engine/core/Asset.h"

namespace fizz {

class AudioClip final : public Asset {
public:
    float length = 0.0f;  // seconds of real time

    // A length that is negative or not a number is read as 0 (the clip plays for no time).
    void OnLoaded() override;
};

}  // namespace fizz
