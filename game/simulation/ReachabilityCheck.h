// The scene check behind `fizzwright validate` that every spot a customer or worker must reach
// lies on the navigation surface, close enough to arrive, and on the piece the others share.
#pragma once

#include <string>
#include <vector>

namespace fizz {

class Scene;

// Agents arrive at their targets when closer than this (a passer-by at this or closer).
constexpr float kAgentArrivalDistance = 1.0f;

// One line per spot that can never be reached, naming its object and the spot; none when every
// spot can. Looks at the active objects of a loaded scene: stations' customer and worker spots,
// the anchors' enter, exit and waiting spots and the street's ends. Builds the surface first
// when the scene has none yet.
std::vector<std::string> CheckAgentTargets(Scene& scene);

}  // namespace fizz
