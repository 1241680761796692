// One of a customer's alternative body models, with the animation controller it plays on.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/media/Animator.h"

namespace fizz {

class TypeRegistry;

class CustomerModelController : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    Animator* GetCustomerAnim() const { return anim.get(); }

    Ref<Animator> anim;

protected:
    // On the model itself or anywhere below it, active or not.
    void Awake() override { anim = gameObject().GetComponentInChildren<Animator>(true); }
};

}  // namespace fizz
