// The scene's customer template, which the customer stand copies into its pool.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"

namespace fizz {

class TypeRegistry;

class SceneTemplateHolder : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static SceneTemplateHolder* Instance();

    const Template* CustomerTemplate = nullptr;

protected:
    // In the load frame: the storage of the customers the scene's stands will pool.
    void Start() override;
};

}  // namespace fizz
