// A character that walks its object over the scene's navigation surface to a destination, around
// obstacles, turning to face where it goes. Agents do not avoid one another.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/navigation/NavSurface.h"

namespace fizz {

class NavPathCache;
class SceneNavigation;

class NavMeshAgent final : public Behaviour {
    // First, on one line after the behaviour's own: what every frame reads, a standing agent's
    // whole frame included (whether it walks, the services it checks, whether its walk still
    // holds, where it left its object, its pace).
    bool hasDestination_ = false;
    bool pathValid_ = false;
    bool arrived_ = false;
    int pathVersion_ = -1;  // the surface version the corners were found on
    const Scene* servicesOf_ = nullptr;  // the scene the two below belong to
    SceneNavigation* navigation_ = nullptr;
    glm::vec3 lastPosition_{0.0f};  // where the agent left its object: any other place is a move from outside
    float remaining_ = 0.0f;        // along the corners, from lastPosition_
    float currentSpeed_ = 0.0f;
    glm::vec3 velocity_{0.0f};

public:
    float speed = 3.5f;             // units per second at full pace
    float acceleration = 8.0f;      // units per second squared, speeding up and braking alike
    float angularSpeed = 360.0f;    // degrees per second of turning towards the walking direction
    float stoppingDistance = 0.0f;  // stops this far short of the end of its walk

    // Walks to `target`, or to the reachable surface point nearest it. Asking again for the same
    // spot (every frame, say) costs nothing. A non-finite target is refused with a console line.
    bool SetDestination(glm::vec3 target);
    glm::vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    // Forgets the destination and stands still at once.
    void ResetPath();
    // Puts the object on the surface point nearest `position` (or at it, without a surface), at
    // rest; a destination set before is walked to from there. False when that is not possible.
    bool Warp(glm::vec3 position);

    // Exactly zero while the agent stands: arrived, without a destination, switched off, or
    // with nowhere to go. While the time scale is 0 it keeps the value it had.
    glm::vec3 velocity() const { return velocity_; }
    // A walk is under way (not yet at its end).
    bool hasPath() const;
    // Always false: a walk is found the moment its destination is set, never over later frames.
    bool pathPending() const { return false; }
    // Along the walk from where the agent is to its end; 0 without a walk.
    float remainingDistance() const;
    NavPathStatus pathStatus() const { return pathStatus_; }

protected:
    void Awake() override;
    // Switched on again: it goes on from wherever its object is now.
    void OnEnable() override;
    // Switched off: it stops where it is and no longer moves.
    void OnDisable() override;
    void Update() override;

private:
    // The scene's navigation, found once: asked for again only when the object is in another
    // scene than the one it was found in.
    SceneNavigation& Navigation();
    void Repath(glm::vec3 from);
    void Advance(float dt);
    void FaceMotion(float dt);
    void StandStill();

    glm::vec3 destination_{0.0f};
    std::vector<glm::vec3> corners_;
    size_t next_ = 0;  // the corner walked towards
    NavPathStatus pathStatus_ = NavPathStatus::None;
    // The last turn FaceMotion worked out: what it started from and the rotation it made.
    struct Turn {
        bool valid = false;
        float wantedYaw = 0.0f;
        float maxTurn = 0.0f;
        glm::quat from{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat to{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Turn turn_;
    NavPathCache* walks_ = nullptr;  // of servicesOf_, with navigation_
};

}  // namespace fizz
