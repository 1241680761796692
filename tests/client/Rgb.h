// A pixel's colour as the client tests read it from a frame, and how far apart two colours are.
#pragma once

#include <cstdlib>

namespace fizz::client {

struct Rgb {
    int r, g, b;
    int DistanceTo(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

}  // namespace fizz::client
