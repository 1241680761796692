// What the renderer draws for an object: a model of content/models by name, tinted by a colour,
// optionally through a shared material.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/EnabledList.h"

namespace fizz {

class Material;

class ModelRenderer : public Behaviour {
public:
    std::string model;  // content/models/<model>.json
    glm::vec4 color{1.0f};
    Material* material = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    EnabledList<ModelRenderer>::Place place_;  // in the runtime's MediaRegistry while enabled
};

}  // namespace fizz
