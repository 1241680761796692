// The burger table: the customer eats by itself, leaves the table dirty (leftovers on a tray, the
// chair pushed aside), and a worker cleans it before the next customer may sit down.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/media/ParticleEffect.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

class TypeRegistry;

class BurgerTableProcessable final : public ProcessableBaseClass {
public:
    static void Register(TypeRegistry& registry);

    static constexpr float chairMoveSeconds = 0.6f;
    static constexpr float chairOffsetRange = 0.4f;  // each of x and z, either way
    static constexpr float chairYawRange = 45.0f;    // degrees, either way

    Ref<ParticleEffect> cleanParticle;
    Ref<ParticleEffect> eatingParticle;
    ProcessableStates beforeState = ProcessableStates::Empty;  // nothing uses it
    Ref<GameObject> dirtyTray;
    Ref<GameObject> burgerTray;
    Ref<GameObject> chairObj;
    glm::vec3 chairStPos{0.0f};  // where the chair stood when the table started
    glm::vec3 chairStRot{0.0f};  // its Euler angles then, in degrees

    void OnCustomerArrives() override;
    void OnWorkerArrives() override;
    // From eating the table becomes dirty and waits for a worker; from cleaning it is free again.
    void OnProcessEnd() override;

    void DirtyTable();
    void CleanTable();

protected:
    void Start() override;
};

}  // namespace fizz
