// The game's sound clips, synthesised at start-up since the project ships no recorded sounds:
// "coin", "click", "blop" and "clap". Mono 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fizz::client {

constexpr int kSampleRate = 44100;

// The samples of a named clip; empty for a name it does not know.
std::vector<int16_t> SynthesiseClip(const std::string& name);

}  // namespace fizz::client
