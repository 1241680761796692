// Where the local service providers draw their chances (no fill, failed fetch, ...) from, so a
// seed gives the same run every time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace fizz {

// Returns a number in [0, 1). A provider fails a step when the draw is below the failure rate,
// so a rate of 0 never fails and a rate of 1 always does.
using RandomSource = std::function<float()>;

// The same numbers from the same seed on every platform and standard library.
RandomSource SeededRandom(uint32_t seed);
// Returns the given numbers in turn, starting over after the last: for scripting a run.
RandomSource SequenceRandom(std::vector<float> values);

}  // namespace fizz
