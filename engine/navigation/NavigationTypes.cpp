// Registers the navigation behaviours (surface, floor areas, obstacles, agents) and their fields
// with the scene-file loader.
#include "engine/navigation/NavigationTypes.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshMarkers.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Ties name strings to member pointers, one chain of Field calls per behaviour type, so a C++
// member can be renamed while its string, the name the loader is given, stays as it is.
void RegisterNavigationTypes(TypeRegistry& registry) {
    // These values reach a build only through NavMeshSurface::Settings(), which Awake and
    // BuildNavMesh copy into SceneNavigation; maxSlope, in degrees, becomes maxSlopeDegrees there.
    // A new setting needs a line in Settings() as well as one here.
    registry.Behaviour<NavMeshSurface>("NavMeshSurface")
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("maxClimb", &NavMeshSurface::maxClimb)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight);
    // The members belong to the shared base NavMeshMarker, so changing the type of center or size
    // affects the obstacle registration below too.
    registry.Behaviour<NavMeshWalkable>("NavMeshWalkable")
        .Field("center", &NavMeshMarker::center)
        .Field("size", &NavMeshMarker::size);
    registry.Behaviour<NavMeshObstacle>("NavMeshObstacle")
        .Field("center", &NavMeshMarker::center)
        .Field("size", &NavMeshMarker::size);
    registry.Behaviour<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
}

}  // namespace fizz
