// The base of every class attached to a scene object, with the hooks the runtime calls.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

namespace fizz {

class Runtime;
class Scene;
struct Time;

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    Scene& scene() const { return gameObject_->scene(); }
    Runtime& runtime() const;
    const Time& time() const;

    bool enabled() const { return enabledSelf_; }
    // Enabling or disabling runs the enabled or disabled hook when the object is active.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return hookEnabled_; }

    // The name the type was registered under with the scene-file loader ("" if never registered).
    const std::string& TypeName() const;

    // Routines end when the object is deactivated or destroyed (not when only the behaviour is
    // disabled). Starting one on an inactive object logs a line and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Destroys this behaviour alone at the end of the frame.
    void Destroy();

protected:
    // Hooks, in the order written in ARCHITECTURE.md: created, enabled, started, frame, disabled, destroyed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneHooks;
    friend class SceneLoader;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    bool enabledSelf_ = true;
    bool created_ = false;      // Awake has run
    bool hookEnabled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool startQueued_ = false;
    bool inFrameOrder_ = false;
    bool destroying_ = false;
};

}  // namespace fizz
