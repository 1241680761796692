// Guards the one number a clip carries.
#include "engine/media/AudioClip.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Runtime.h"

namespace fizz {

void AudioClip::OnLoaded() {
    if (length >= 0.0f && std::isfinite(length)) return;
    if (Runtime* rt = Runtime::Current())
        rt->console().Log(
            fmt::format("AudioClip \"{}\": length {} is not a duration, using 0", name, length));
    length = 0.0f;
}

}  // namespace fizz
