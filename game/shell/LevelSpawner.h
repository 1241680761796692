// The level preparation of the scene: it clears the clean-up parent and picks a random colour
// theme for the ground, the sky and the fog.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class Material;
class TypeRegistry;

class LevelSpawner : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* kGroundColorProperty = "_HeightFogColor";

    Ref<Transform> Garbage;  // its direct children are destroyed at every level preparation
    Material* matGround = nullptr;
    std::vector<Material*> Skybox;       // one sky per theme
    std::vector<glm::vec4> groundColor;  // one ground and fog colour per theme (at least as many as skies)

    // The theme picked last, -1 before the first pick (or when the themes are unusable).
    int currentTheme() const { return currentTheme_; }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void PrepareLevel();
    void MiniGame() {}
    void Completed() {}
    void ClearGarbage();
    void PickTheme();

    Subscriptions subscriptions_;  // to the bus, while enabled
    int currentTheme_ = -1;
    bool warnedThemes_ = false;
};

}  // namespace fizz
