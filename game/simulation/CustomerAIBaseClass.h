// The base of a customer's state objects: the Start/Update/Exit contract and the operations the
// states share (facing a point, poses, placing at the station, the demand bubble).
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/simulation/OnArriveAnimations.h"

namespace fizz {

class CustomerAIManager;

// The animation flags a customer's controller knows.
namespace CustomerFlags {
inline const std::string isRunning = "isRunning";
inline const std::string isCarrying = "isCarrying";
inline const std::string isEating = "isEating";
inline const std::string isWorking = "isWorking";
inline const std::string isSitting = "isSitting";
}  // namespace CustomerFlags

// An Object, so that a station's callback list skips a state whose customer has gone.
// Where the spot a customer faces was, with the spot's settled world version and the count of
// ended lives then (the same address is the same spot only while no life has ended since). Kept
// once per customer, whichever of its states faces the spot.
struct FacedSpot {
    const Transform* transform = nullptr;
    uint64_t version = 0;
    uint64_t ended = 0;
    glm::vec3 position{0.0f};
};

class CustomerAIBaseClass : public Object {
public:
    ~CustomerAIBaseClass() override = default;

    std::string CurrentAnimation;  // the flag this state set last; cleared when it is left
    glm::vec3 customerNormalPos{0.0f, 1.5f, 0.0f};

    virtual void Start(CustomerAIManager& manager) = 0;
    virtual void Update(CustomerAIManager& manager) = 0;
    virtual void Exit(CustomerAIManager& manager) = 0;
    // What the state label shows.
    virtual const char* ClassName() const = 0;

    // Takes on the next demand of the current station, if it has one.
    virtual bool CheckNextDemandable(CustomerAIManager& manager);

    void FixRotation(CustomerAIManager& manager, const Transform* target);
    void FixAnimation(OnArriveAnimations pose, CustomerAIManager& manager);
    void FixAnimation(CustomerAIManager& manager);
    void FixPosition(CustomerAIManager& manager);
    void EnableDemandData(CustomerAIManager& manager);
    void DisableData(CustomerAIManager& manager);

private:
    // What FixRotation saw and left the last time: a customer eating or waiting before the same
    // spot is asked to face it every frame, and the same positions make the same rotation.
    struct Facing {
        bool valid = false;
        glm::vec3 from{0.0f};
        glm::vec3 at{0.0f};
        glm::quat parentTurn{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat local{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Facing facing_;
};

}  // namespace fizz
